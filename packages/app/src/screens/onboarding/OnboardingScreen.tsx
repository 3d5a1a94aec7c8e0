/** The first-run screen: a welcome, then where the notes will live and the vault folder. */
import { useRef, useState } from 'react';
import {
  Badge,
  Button,
  HashIcon,
  InlineNote,
  LockIcon,
  PencilIcon,
  RotateClockwiseIcon,
  ServiceMark,
  joinClasses,
} from '@pernoka/ui';
import type { ReactNode } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import { encryptionOffer } from '../../crypto/offer';
import type { TitledText } from '../../i18n';
import { chooseFolder, continueWithoutFolder, finishOnboarding, type FolderStepOutcome, type StorageOption } from './folder-step';

/** The screens of the onboarding, one bar each: the welcome and the choice of the vault's place. */
const ONBOARDING_STEPS = [1, 2] as const;

export function OnboardingProgress({ current }: { current: number }) {
  const strings = useStrings();
  return (
    <div className="pa-progress-steps" role="img" aria-label={`${strings.onboarding.progressLabel} ${current}`}>
      {ONBOARDING_STEPS.map((n) => (
        <span key={n} className={joinClasses('pa-progress-steps__bar', n <= current && 'pa-progress-steps__bar--active')} />
      ))}
    </div>
  );
}

function Bullet({ icon, text }: { icon: ReactNode; text: TitledText }) {
  return (
    <div className="pa-bullet">
      <span className="pa-bullet__tile">{icon}</span>
      <div>
        <span className="pa-card__title">{text.title}</span>
        <span className="pa-card__text">{text.text}</span>
      </div>
    </div>
  );
}

export interface WelcomeStepProps {
  /** Whether the build offers note encryption (the second bullet); the build's flag by default. */
  offersEncryption?: boolean;
}

function WelcomeStep({ offersEncryption = encryptionOffer }: WelcomeStepProps) {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.onboarding.step1;
  const second = offersEncryption ? (
    <Bullet icon={<LockIcon size={18} />} text={texts.bullets[1]} />
  ) : (
    <Bullet icon={<HashIcon size={18} />} text={texts.bulletLinks} />
  );
  return (
    <>
      <OnboardingProgress current={1} />
      <div className="pa-brand pa-brand--hero">
        <ServiceMark size={24} />
        <span className="pa-wordmark">{strings.app.wordmark}</span>
      </div>
      <h1 className="pa-h1">{texts.title}</h1>
      <p className="pa-muted">{texts.subtitle}</p>
      <div className="pa-stack">
        <Bullet icon={<PencilIcon size={18} />} text={texts.bullets[0]} />
        {second}
        <Bullet icon={<RotateClockwiseIcon size={18} />} text={texts.bulletDevices} />
      </div>
      <Button fullWidth onClick={() => controller.navigate({ name: 'onboarding', step: 2 })}>
        {texts.start}
      </Button>
      <Button variant="text" onClick={() => controller.navigate({ name: 'import' })}>
        {texts.importLink}
      </Button>
    </>
  );
}

const OPTIONS: readonly StorageOption[] = ['local', 'cloud'];

function FolderStep() {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.onboarding.step2;
  const [option, setOption] = useState<StorageOption>('local');
  const [busy, setBusy] = useState(false);
  // How the last folder step ended when it kept this step: the dialog cancelled, or the folder refused.
  const [kept, setKept] = useState<'cancelled' | 'refused' | null>(null);
  // Guards a second press that arrives before the busy button has rendered.
  const running = useRef(false);

  const run = async (step: () => Promise<FolderStepOutcome>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      const outcome = await step();
      const stays = outcome === 'cancelled' || outcome === 'refused';
      setKept(stays ? outcome : null);
      if (!stays) await finishOnboarding(controller, option);
    } catch {
      // A failed sign-in or note creation ends the step; the controller has said what it could.
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  return (
    <>
      <OnboardingProgress current={2} />
      <h1 className="pa-h1">{texts.title}</h1>
      {OPTIONS.map((id) => {
        const text = texts.options[id];
        const chosen = option === id;
        return (
          <button
            key={id}
            type="button"
            className={joinClasses('pa-card', chosen && 'pa-card--selected')}
            aria-pressed={chosen}
            onClick={() => setOption(id)}
          >
            <span className="pa-row-between">
              <span className="pa-card__title">{text.title}</span>
              {id === 'cloud' && <Badge tone="neutral">{texts.options.cloud.badge}</Badge>}
            </span>
            <span className="pa-card__text">{text.text}</span>
          </button>
        );
      })}
      <p className="pa-muted">{texts.whereDesktop}</p>
      <p className="pa-muted">{texts.footnote}</p>
      {kept === 'cancelled' && (
        <InlineNote tone="warning">
          <span role="status">{strings.onboarding.noFolder.note}</span>
        </InlineNote>
      )}
      <Button fullWidth loading={busy} onClick={() => void run(() => chooseFolder(controller))}>
        {controller.host.platform.kind === 'windows' ? texts.pickFolder : texts.next}
      </Button>
      {kept !== null && (
        <Button variant="text" disabled={busy} onClick={() => void run(() => continueWithoutFolder(controller))}>
          {strings.onboarding.noFolder.goOn}
        </Button>
      )}
    </>
  );
}

export interface OnboardingScreenProps extends WelcomeStepProps {
  step: 1 | 2;
}

export function OnboardingScreen({ step, offersEncryption }: OnboardingScreenProps) {
  return (
    <div className="pa-screen">
      <div className="pa-page pa-stack">{step === 1 ? <WelcomeStep offersEncryption={offersEncryption} /> : <FolderStep />}</div>
    </div>
  );
}
