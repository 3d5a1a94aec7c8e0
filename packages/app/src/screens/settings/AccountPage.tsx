/**
 * The account page: the signed-in address, the two consents as the service confirmed them, signing
 * out and the request to delete the account; signed out, the way to sign in.
 */
import { Button, InfoIcon, InlineNote, Switch } from '@pernoka/ui';
import { useState } from 'react';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import type { Route } from '../../state';
import { ConfirmDialog } from './ConfirmDialog';
import { accountDeletionLink } from './account-mail';
import { quietly } from './controls';

const ACCOUNT_SETTINGS: Route = { name: 'settings', section: 'account' };

type Consent = 'marketing' | 'analytics';

export function AccountPage() {
  const controller = useApp();
  const { account } = useAppState();
  const strings = useStrings();
  const texts = strings.settings.account;
  const signInTexts = strings.signIn;
  // A consent whose change the service has not answered yet: its switch waits for the answer.
  const [pending, setPending] = useState<Consent | null>(null);
  const [confirmSignOut, setConfirmSignOut] = useState(false);

  if (account === null) {
    return (
      <>
        <InlineNote icon={<InfoIcon size={15} />}>{texts.noAccount}</InlineNote>
        <div>
          <Button onClick={() => controller.beginSignIn(ACCOUNT_SETTINGS)}>{texts.signIn}</Button>
        </div>
      </>
    );
  }

  const setConsent = (consent: Consent, on: boolean) => {
    setPending(consent);
    const change = consent === 'marketing' ? controller.setMarketingConsent(on) : controller.setAnalyticsConsent(on);
    void change.catch(() => undefined).finally(() => setPending((now) => (now === consent ? null : now)));
  };
  const consents = [
    ['marketing', signInTexts.consentMarketing, signInTexts.consentMarketingHint, account.marketingOptIn],
    ['analytics', signInTexts.consentAnalytics, signInTexts.consentAnalyticsHint, account.analyticsOptIn],
  ] as const;

  return (
    <>
      <section className="pa-stack pa-stack--tight">
        <div className="pa-info__row">
          <span>{signInTexts.emailLabel}</span>
          <span className="pa-info__value" data-testid="account-email">
            {account.email}
          </span>
        </div>
      </section>
      {consents.map(([consent, label, hint, on]) => (
        <section key={consent} className="pa-stack pa-stack--tight">
          <div className="pa-field-row">
            <Switch
              label={label}
              checked={on}
              disabled={pending === consent}
              onChange={(event) => setConsent(consent, event.currentTarget.checked)}
            />
          </div>
          <p className="pa-muted pa-hint">{hint}</p>
        </section>
      ))}
      <div>
        <Button variant="secondary" onClick={() => setConfirmSignOut(true)}>
          {texts.signOut}
        </Button>
      </div>
      <section className="pa-stack pa-stack--tight">
        <div>
          <Button variant="text" onClick={() => quietly(controller.host.openExternal(accountDeletionLink(account.email, texts)))}>
            {texts.deleteAccount}
          </Button>
        </div>
        <p className="pa-muted pa-hint">{texts.deleteAccountHint}</p>
      </section>
      <ConfirmDialog
        open={confirmSignOut}
        title={texts.signOut}
        question={texts.signOutQuestion}
        confirmLabel={texts.signOutConfirm}
        onConfirm={() => quietly(controller.signOutCloud())}
        onClose={() => setConfirmSignOut(false)}
      />
    </>
  );
}
