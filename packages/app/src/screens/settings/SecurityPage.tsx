/**
 * The security page: encrypting new notes, unlocking with the host's protected key (a fingerprint's
 * or, on the Linux desktop, the keyring's), the vault password change and auto-lock. Before a vault
 * password exists the page only says that the section opens later.
 */
import { Button, InfoIcon, InlineNote, Switch, TextField } from '@pernoka/ui';
import { useEffect, useState } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import { encryptionOffer, tryLaterText, type BiometricsSwitchResult } from '../../crypto';
import type { HelloBridge } from '../../host/hello';
import type { UiStrings } from '../../i18n';
import { ScreenSection } from '../../shell';
import { helloTexts } from '../encryption';
import { useDelayLeft } from '../encryption/useDelayLeft';
import { useMounted } from '../encryption/useMounted';
import { ChangePasswordDialog } from './ChangePasswordDialog';
import { SettingChoice } from './controls';

/** The auto-lock choices in the order shown; "never" stands for no auto-lock. */
const AUTO_LOCK_CHOICES = ['1', '5', '10', '30', 'never'] as const;
type AutoLockChoice = (typeof AUTO_LOCK_CHOICES)[number];

export function autoLockChoiceOf(minutes: number | null): AutoLockChoice {
  const text = minutes === null ? 'never' : String(minutes);
  return (AUTO_LOCK_CHOICES as readonly string[]).includes(text) ? (text as AutoLockChoice) : 'never';
}

export function minutesOfChoice(choice: AutoLockChoice): number | null {
  return choice === 'never' ? null : Number(choice);
}

/** The protected-key switch's texts: the keyring's where the host keeps the key there. */
function unlockSwitchTexts(strings: UiStrings, bridge: HelloBridge | null) {
  const security = strings.settings.security;
  if (bridge?.confirmation === 'keyring') {
    return {
      toggle: helloTexts(strings, bridge).toggle,
      passwordHint: security.keyringPasswordHint,
      unverifiable: security.keyringUnverifiable,
      failed: security.keyringFailed,
    };
  }
  return {
    toggle: security.biometrics,
    passwordHint: security.biometricsPasswordHint,
    unverifiable: security.biometricsUnverifiable,
    failed: security.biometricsFailed,
  };
}

/** Whether a vault password exists and whether the protected-key unlock is on; null until answered. */
function useSecurityAnswers() {
  const controller = useApp();
  const [answers, setAnswers] = useState<{ hasPassword: boolean; unlockOn: boolean } | null>(null);
  useEffect(() => {
    let live = true;
    void Promise.all([controller.hasVaultPassword().catch(() => false), controller.biometricsEnabled().catch(() => false)]).then(
      ([hasPassword, unlockOn]) => live && setAnswers({ hasPassword, unlockOn }),
    );
    return () => {
      live = false;
    };
  }, [controller]);
  return [answers, setAnswers] as const;
}

export function SecurityPage() {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.settings.security;
  const bridge = controller.host.platform.biometrics;
  const switchTexts = unlockSwitchTexts(strings, bridge);
  const mounted = useMounted();
  const [answers, setAnswers] = useSecurityAnswers();
  const [encryptNew, setEncryptNew] = useState(() => controller.getEncryptNewNotes());
  const [autoLock, setAutoLock] = useState(() => autoLockChoiceOf(controller.getAutoLockMinutes()));
  const [password, setPassword] = useState('');
  const [unlockError, setUnlockError] = useState<BiometricsSwitchResult | null>(null);
  const [switching, setSwitching] = useState(false);
  const [changing, setChanging] = useState(false);
  const [left, readDelay] = useDelayLeft(controller, unlockError === 'throttled');

  // The value in effect is written once the page is shown, and again at each choice.
  useEffect(() => {
    controller.setAutoLockMinutes(minutesOfChoice(autoLock));
  }, [controller, autoLock]);

  if (answers === null) return null;
  const { hasPassword, unlockOn } = answers;

  if (!hasPassword) {
    return (
      <section className="pa-stack pa-stack--tight">
        <ScreenSection>{texts.soonTitle}</ScreenSection>
        <InlineNote icon={<InfoIcon size={15} />}>{texts.soonNote}</InlineNote>
      </section>
    );
  }

  const switchUnlock = async (on: boolean) => {
    setUnlockError(null);
    if (!on) {
      setAnswers({ hasPassword, unlockOn: false });
      await controller.setBiometricsEnabled(false).catch(() => undefined);
      return;
    }
    setSwitching(true);
    const result = await controller.setBiometricsEnabled(true, password).catch((): BiometricsSwitchResult => 'failed');
    if (!mounted.current) return;
    setSwitching(false);
    readDelay();
    if (result === 'on') {
      setAnswers({ hasPassword, unlockOn: true });
      setPassword('');
    } else {
      setUnlockError(result);
    }
  };

  const unlockErrorText =
    unlockError === null
      ? null
      : unlockError === 'wrong'
        ? strings.errors.wrongPassword
        : unlockError === 'unknown'
          ? switchTexts.unverifiable
          : unlockError === 'throttled'
            ? tryLaterText(left, strings, strings)
            : switchTexts.failed;

  return (
    <>
      {(encryptionOffer || encryptNew) && (
        <section className="pa-stack pa-stack--tight">
          <div className="pa-field-row">
            <Switch
              label={texts.encryptDefault}
              checked={encryptNew}
              disabled={!hasPassword}
              onChange={(event) => {
                const on = event.currentTarget.checked;
                setEncryptNew(on);
                void controller.setEncryptNewNotes(on).catch(() => undefined);
              }}
            />
          </div>
          <p className="pa-muted pa-hint">{hasPassword ? texts.encryptDefaultHint : texts.encryptDefaultNoPassword}</p>
        </section>
      )}
      {bridge !== null && (
        <section className="pa-stack pa-stack--tight">
          {!unlockOn && (
            <TextField
              type="password"
              label={texts.biometricsPassword}
              autoComplete="current-password"
              value={password}
              hint={switchTexts.passwordHint}
              error={unlockErrorText}
              showError={unlockErrorText !== null}
              onChange={(event) => {
                setPassword(event.target.value);
                setUnlockError(null);
              }}
            />
          )}
          <div className="pa-field-row">
            <Switch
              label={switchTexts.toggle}
              checked={unlockOn}
              disabled={switching || (!unlockOn && password === '')}
              onChange={(event) => void switchUnlock(event.currentTarget.checked)}
            />
          </div>
        </section>
      )}
      <div>
        <Button variant="secondary" onClick={() => setChanging(true)}>
          {texts.changePassword}
        </Button>
      </div>
      <SettingChoice
        caption={strings.crypto.autoLockLabel}
        options={AUTO_LOCK_CHOICES.map((value) => ({ value, label: strings.crypto.autoLockValues[value] }))}
        value={autoLock}
        onChange={setAutoLock}
      />
      <ChangePasswordDialog open={changing} onClose={() => setChanging(false)} />
    </>
  );
}
