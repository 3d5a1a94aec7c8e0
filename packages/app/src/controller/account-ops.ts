/**
 * The account slice of the controller: restoring the session at boot, the sign-in roads (a letter or
 * the browser), completing the callback links the host hands over, signing out and the consents. It
 * owns the account client, the route to return to after a sign-in and the callback listener.
 *
 * Signing in switches to the owner's vault and attaches no sync target: the sync choice is the
 * user's, asked for where sync is chosen.
 */
import { AccountClient, codeOf, type AccountClientOptions, type LoginMethods } from '../account';
import type { AppHost, AuthCallback } from '../boot/host-types';
import type { ErrorTexts } from '../i18n';
import { prefKeys, type AccountInfo, type AppState, type Route } from '../state';
import type { AccountLink } from './seams';

/** What the slice needs of the controller. */
export interface AccountContext {
  getState(): AppState;
  patch(partial: Partial<AppState>): void;
  /** The error texts of the current locale. */
  errorTexts(): ErrorTexts;
  host: AppHost;
  navigate(route: Route, options?: { replace?: boolean }): void;
  toast(toast: { message: string }): void;
  persistPref(key: string, value: unknown): void;
  /** Opens the vault of the owner the account now names; true when one opened. */
  switchOwner(): Promise<boolean>;
}

export type LetterResult = 'sent' | 'recent' | false;

const SYNC_SETTINGS: Route = { name: 'settings', section: 'sync' };

/** The account record of a session: each consent true only when the session says exactly true. */
function accountOf(session: { email: string; marketingOptIn?: boolean; analyticsOptIn?: boolean }): AccountInfo {
  return { email: session.email, marketingOptIn: session.marketingOptIn === true, analyticsOptIn: session.analyticsOptIn === true };
}

export class AccountOps implements AccountLink {
  readonly client: AccountClient;
  private afterSignIn: Route | null = null;
  private authOff: (() => void) | null = null;
  /** Callbacks being completed, and the last one completed: the same link arriving twice is done once. */
  private readonly completing = new Set<string>();
  private lastCompleted: string | null = null;

  constructor(
    private readonly ctx: AccountContext,
    options: AccountClientOptions = {},
  ) {
    this.client = new AccountClient(ctx.host, options);
  }

  authMessage(error: unknown): string {
    const errors = this.ctx.errorTexts().errors;
    switch (codeOf(error)) {
      case 'link_dead':
        return errors.magicLinkExpired;
      case 'declined':
        return errors.yandexTokenExpired;
      case 'too_soon':
        return errors.tryLater;
      case 'mail_failed':
        return errors.mailFailed;
      // A sign-in says that it failed, not that a sync did.
      case 'unreachable':
        return errors.signInUnreachable;
      default:
        return errors.signInFailed;
    }
  }

  setAccount(info: AccountInfo | null): void {
    this.ctx.patch({ account: info });
    this.ctx.persistPref(prefKeys.account, info);
  }

  hasSession(): boolean {
    return this.client.current() !== null;
  }

  async restoreSession(): Promise<void> {
    const session = await this.client.load().catch(() => null);
    if (session !== null) this.ctx.patch({ account: accountOf(session) });
  }

  listenAuthCallbacks(): () => void {
    this.authOff?.();
    const off = this.ctx.host.onAuthCallback((callback) => void this.completeSignIn(callback));
    const stop = () => {
      off();
      if (this.authOff === stop) this.authOff = null;
    };
    this.authOff = stop;
    void this.ctx.host
      .takeInitialAuthCallback()
      .then((callback) => (callback !== null ? this.completeSignIn(callback) : false))
      .catch(() => false);
    return stop;
  }

  beginSignIn(returnRoute?: Route | null): void {
    this.afterSignIn = returnRoute ?? null;
    this.ctx.patch({ authError: null });
    this.ctx.navigate({ name: 'signin' });
  }

  async sendMagicLink(email: string, { marketing }: { marketing: boolean }): Promise<LetterResult> {
    this.ctx.patch({ authError: null });
    try {
      await this.client.requestMagicLink(email, { marketing });
      return 'sent';
    } catch (error) {
      if (codeOf(error) === 'too_soon') return 'recent';
      this.ctx.patch({ authError: this.authMessage(error) });
      return false;
    }
  }

  loginMethods(): Promise<LoginMethods> {
    return this.client.loginMethods();
  }

  private async openBrowserSignIn(address: () => Promise<string>): Promise<void> {
    this.ctx.patch({ authError: null });
    try {
      await this.ctx.host.openExternal(await address());
    } catch (error) {
      this.ctx.patch({ authError: this.authMessage(error) });
    }
  }

  startYandexSignIn({ marketing }: { marketing: boolean }): Promise<void> {
    return this.openBrowserSignIn(() => this.client.yandexUrl({ marketing }));
  }

  startToveloSignIn({ marketing }: { marketing: boolean }): Promise<void> {
    return this.openBrowserSignIn(() => this.client.toveloUrl({ marketing }));
  }

  async completeSignIn(callback: AuthCallback): Promise<boolean> {
    const key = JSON.stringify(callback);
    if (this.completing.has(key)) return false;
    if (this.lastCompleted === key) return true;
    this.completing.add(key);
    this.ctx.patch({ authBusy: true, authError: null });
    try {
      const session = await this.client.adopt(callback);
      this.lastCompleted = key;
      this.setAccount(accountOf(session));
      this.ctx.patch({ authBusy: false });
      const opened = await this.ctx.switchOwner();
      const route = this.afterSignIn;
      this.afterSignIn = null;
      if (opened) this.ctx.navigate(route ?? SYNC_SETTINGS, { replace: true });
      return true;
    } catch (error) {
      this.ctx.patch({ authBusy: false, authError: this.authMessage(error) });
      if (this.ctx.getState().route.name !== 'signin') this.ctx.navigate({ name: 'signin' });
      return false;
    } finally {
      this.completing.delete(key);
    }
  }

  async signOutCloud(): Promise<void> {
    await this.client.signOut().catch(() => undefined);
    this.lastCompleted = null;
    this.setAccount(null);
    this.ctx.patch({ authError: null });
    // Leaving the owner's vault detaches its sync target.
    await this.ctx.switchOwner();
  }

  private async setConsent(field: 'marketingOptIn' | 'analyticsOptIn', on: boolean): Promise<boolean> {
    let confirmed: boolean;
    try {
      confirmed = field === 'marketingOptIn' ? await this.client.setMarketingConsent(on) : await this.client.setAnalyticsConsent(on);
    } catch {
      this.ctx.toast({ message: this.ctx.errorTexts().errors.syncFailed });
      return this.ctx.getState().account?.[field] ?? false;
    }
    const account = this.ctx.getState().account;
    if (account !== null) this.setAccount({ ...account, [field]: confirmed });
    return confirmed;
  }

  setMarketingConsent(on: boolean): Promise<boolean> {
    return this.setConsent('marketingOptIn', on);
  }

  setAnalyticsConsent(on: boolean): Promise<boolean> {
    return this.setConsent('analyticsOptIn', on);
  }

  dispose(): void {
    this.authOff?.();
  }
}

/** The slice over the controller's own operations. */
export function accountContextOf(c: {
  getState(): AppState;
  patch(partial: Partial<AppState>): void;
  readonly errorTexts: ErrorTexts;
  readonly host: AppHost;
  navigate(route: Route, options?: { replace?: boolean }): void;
  toast(toast: { message: string }): void;
  persistPref(key: string, value: unknown): void;
  switchOwner(): Promise<boolean>;
}): AccountContext {
  return {
    getState: () => c.getState(),
    patch: (partial) => c.patch(partial),
    errorTexts: () => c.errorTexts,
    host: c.host,
    navigate: (route, options) => c.navigate(route, options),
    toast: (toast) => c.toast(toast),
    persistPref: (key, value) => c.persistPref(key, value),
    switchOwner: () => c.switchOwner(),
  };
}
