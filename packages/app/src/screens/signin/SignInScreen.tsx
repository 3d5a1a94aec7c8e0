/**
 * The sign-in screen: a letter with a sign-in link, or the browser sign-ins the service offers, and
 * what happened to the letter. The sign-in itself is the controller's; a completed one leaves this
 * screen by the controller's navigation, a failed callback brings the user back here with its text.
 */
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { BackIcon, Button, CheckIcon, IconButton, InlineNote, TextField, YandexLogo } from '@pernoka/ui';
import type { LoginMethods } from '../../account';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { PRODUCT_SITE_URL } from '../../i18n';
import { useEscapeBack } from '../../shell/ScreenHeader';

/** A letter may be asked for again this many seconds after the last one. */
export const RESEND_PAUSE_S = 60;

type Stage = 'form' | 'sent' | 'recent' | 'expired';

function LegalLink({ path, children }: { path: string; children: ReactNode }) {
  return (
    <a href={`${PRODUCT_SITE_URL}${path}`} target="_blank" rel="noreferrer noopener">
      {children}
    </a>
  );
}

export function SignInScreen() {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.signIn;
  const { authError, authBusy } = useAppState();
  const [email, setEmail] = useState('');
  const [stage, setStage] = useState<Stage>('form');
  const [countdown, setCountdown] = useState(0);
  const [marketing, setMarketing] = useState(false);
  const [sending, setSending] = useState(false);
  const [methods, setMethods] = useState<LoginMethods | null>(null);
  const mounted = useRef(true);
  useEscapeBack();

  useEffect(() => {
    mounted.current = true;
    let live = true;
    void controller
      .loginMethods()
      .then((answer) => {
        if (live) setMethods(answer);
      })
      .catch(() => undefined);
    return () => {
      live = false;
      mounted.current = false;
    };
  }, [controller]);

  useEffect(() => {
    if (countdown <= 0) return;
    const timer = setTimeout(() => setCountdown((left) => left - 1), 1000);
    return () => clearTimeout(timer);
  }, [countdown]);

  const expiredText = strings.errors.magicLinkExpired;
  useEffect(() => {
    if (authError === expiredText) setStage('expired');
  }, [authError, expiredText]);

  const send = async () => {
    // A dead link seen before any address was typed here: the address is asked for first.
    if (!email.includes('@')) {
      setStage('form');
      return;
    }
    setSending(true);
    const result = await controller.sendMagicLink(email, { marketing });
    if (!mounted.current) return;
    setSending(false);
    if (result !== false) {
      setStage(result);
      setCountdown(RESEND_PAUSE_S);
    }
  };

  let block: ReactNode;
  if (stage === 'sent' || stage === 'recent') {
    block = (
      <>
        <InlineNote tone={stage === 'sent' ? 'success' : 'info'} icon={<CheckIcon size={15} />}>
          <span role="status">{stage === 'sent' ? texts.sentTitle(email) : texts.recentTitle(email)}</span>
        </InlineNote>
        <p className="pa-muted">{strings.errors.mailNotDelivered(email)}</p>
        <Button variant="secondary" disabled={countdown > 0} loading={sending} onClick={() => void send()}>
          {countdown > 0 ? texts.resendIn(countdown) : texts.resend}
        </Button>
      </>
    );
  } else if (stage === 'expired') {
    block = (
      <>
        <p className="pa-muted">{expiredText}</p>
        <Button variant="secondary" loading={sending} onClick={() => void send()}>
          {texts.sendNew}
        </Button>
      </>
    );
  } else {
    const onlyMaker = methods !== null && methods.tovelo;
    block = (
      <>
        <p className="pa-muted pa-hint pa-legal">
          {texts.consentByAction} <LegalLink path="/legal/terms">{texts.termsLink}</LegalLink> {texts.andNotesTerms}{' '}
          <LegalLink path="/legal/notes">{texts.notesTermsLink}</LegalLink>. {texts.privacyNotice}{' '}
          <LegalLink path="/legal/privacy">{texts.privacyLink}</LegalLink>.
        </p>
        <label className="pa-consent">
          <input type="checkbox" checked={marketing} onChange={(event) => setMarketing(event.target.checked)} />
          <span>{texts.consentMarketing}</span>
        </label>
        <p className="pa-muted pa-hint">{texts.consentMarketingHint}</p>
        {onlyMaker ? (
          <Button fullWidth onClick={() => void controller.startToveloSignIn({ marketing })}>
            {texts.tovelo}
          </Button>
        ) : (
          <>
            {!(methods !== null && !methods.yandex) && (
              <>
                <Button
                  variant="outline"
                  fullWidth
                  iconStart={<img className="pa-yandex-logo" src={YandexLogo} alt="" width={20} height={20} />}
                  onClick={() => void controller.startYandexSignIn({ marketing })}
                >
                  {texts.yandex}
                </Button>
                <div className="pa-divider-text">{texts.divider}</div>
              </>
            )}
            <TextField
              type="email"
              mono
              label={texts.emailLabel}
              placeholder={texts.emailPlaceholder}
              autoComplete="email"
              value={email}
              onChange={(event) => setEmail(event.target.value)}
            />
            <Button
              variant="secondary"
              fullWidth
              loading={sending || authBusy}
              disabled={!email.includes('@')}
              onClick={() => void send()}
            >
              {texts.sendLink}
            </Button>
          </>
        )}
      </>
    );
  }

  return (
    <div className="pa-screen">
      <div className="pa-header">
        <IconButton tone="ghost" icon={<BackIcon size={20} />} label={strings.app.back} onClick={() => controller.back()} />
      </div>
      <div className="pa-page pa-stack">
        <h1 className="pa-h1">{texts.title}</h1>
        <p className="pa-muted">{texts.subtitle}</p>
        {block}
        <p className="pa-muted">{texts.promise}</p>
        {authError !== null && !(stage === 'expired' && authError === expiredText) && <p className="pa-muted">{authError}</p>}
      </div>
      <div className="pa-page">
        <p className="pa-tertiary-mono">{texts.privacy}</p>
      </div>
    </div>
  );
}
