/**
 * The account client: talks to the maker's service below the host's `cloudBaseUrl`, keeps the signed-in
 * session in the protected credential storage (never in "prefs.json"), the device identifier and the
 * pending sign-in nonce in the preferences, and renews the access token one request at a time.
 *
 * Tokens travel only in request bodies and headers; nothing here logs a link, a token or a body.
 */
import type { AppHost, AuthCallback } from '../boot/host-types';
import { AuthError, authErrorCode } from './auth-error';
import {
  NONCE_LIFETIME_MS,
  SESSION_CREDENTIAL,
  TERMS_VERSION,
  TOKEN_MARGIN_MS,
  accountPrefKeys,
  isDeviceId,
  randomHex,
  readPendingNonce,
  readSession,
  sessionFromAnswer,
  sessionWithIdentity,
  type AuthSession,
} from './records';

/** What the client needs of the host object. */
export type AccountHost = Pick<AppHost, 'cloudBaseUrl' | 'prefs' | 'credentials' | 'platform'>;

export interface AccountClientOptions {
  /** The network function; the page's `fetch` by default. */
  fetch?: (input: string, init?: RequestInit) => Promise<Response>;
  now?: () => number;
  /** "windows" or "macos"; the host platform's kind by default. */
  platform?: string;
}

export interface LoginMethods {
  yandex: boolean;
  tovelo: boolean;
}

/** A direct-token callback without a lifetime lasts this long. */
const DIRECT_TOKEN_FALLBACK_MS = 30_000;

const JSON_HEADERS = { 'content-type': 'application/json' };

async function jsonOf(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return undefined;
  }
}

async function serviceCode(response: Response): Promise<unknown> {
  const body = await jsonOf(response);
  if (typeof body !== 'object' || body === null) return undefined;
  const error = (body as { error?: unknown }).error;
  return typeof error === 'object' && error !== null ? (error as { code?: unknown }).code : undefined;
}

export class AccountClient {
  session: AuthSession | null = null;
  device: string | null = null;
  refreshing: Promise<AuthSession | null> | null = null;

  private readonly fetchFn: (input: string, init?: RequestInit) => Promise<Response>;
  private readonly now: () => number;
  private readonly platform: string;

  constructor(
    private readonly host: AccountHost,
    options: AccountClientOptions = {},
  ) {
    this.fetchFn = options.fetch ?? ((input, init) => fetch(input, init));
    this.now = options.now ?? (() => Date.now());
    this.platform = options.platform ?? host.platform.kind;
  }

  /** The API base, read at each request, without trailing "/". */
  private base(): string {
    return this.host.cloudBaseUrl.replace(/\/+$/, '');
  }

  /** A request below the API base; no answer at all is `AuthError` unreachable. */
  private async send(path: string, init: RequestInit = {}): Promise<Response> {
    try {
      return await this.fetchFn(this.base() + path, { ...init, credentials: 'omit' });
    } catch {
      throw new AuthError('unreachable');
    }
  }

  private post(path: string, body: unknown, headers: Record<string, string> = {}): Promise<Response> {
    return this.send(path, { method: 'POST', headers: { ...JSON_HEADERS, ...headers }, body: JSON.stringify(body) });
  }

  current(): AuthSession | null {
    return this.session;
  }

  /** The stored session (an old copy in the preference file is moved over by the credential store). */
  async load(): Promise<AuthSession | null> {
    const session = readSession(await this.host.credentials.get(SESSION_CREDENTIAL));
    this.session = session;
    if (session !== null) this.device = session.deviceId;
    return session;
  }

  /**
   * Keeps the session in memory and in the protected storage. When the storage cannot take it, the
   * session lasts for this run only: it never falls back to the preference file.
   */
  async persist(session: AuthSession): Promise<AuthSession> {
    this.session = session;
    this.device = session.deviceId;
    try {
      await this.host.credentials.set(SESSION_CREDENTIAL, session);
    } catch {
      // Signed in until the program ends.
    }
    return session;
  }

  /** Forgets the session, in memory and in storage. */
  async clear(): Promise<void> {
    this.session = null;
    try {
      await this.host.credentials.remove(SESSION_CREDENTIAL);
    } catch {
      // The storage is out of reach; nothing else holds the session.
    }
  }

  async deviceId(): Promise<string> {
    if (this.device !== null) return this.device;
    const stored = await this.host.prefs.get(accountPrefKeys.deviceId, null).catch(() => null);
    if (isDeviceId(stored)) {
      this.device = stored;
      return stored;
    }
    const made = `dev-${randomHex(16)}`;
    this.device = made;
    await this.host.prefs.set(accountPrefKeys.deviceId, made).catch(() => undefined);
    return made;
  }

  /** Starts a sign-in: a new pending nonce replaces any earlier one. */
  async freshNonce(): Promise<string> {
    const value = randomHex(16);
    await this.host.prefs.set(accountPrefKeys.pendingNonce, { value, expiresAt: this.now() + NONCE_LIFETIME_MS });
    return value;
  }

  /** Whether a sign-in started on this device is still waiting for its link (its nonce not expired). */
  async signInPending(): Promise<boolean> {
    const pending = readPendingNonce(await this.host.prefs.get(accountPrefKeys.pendingNonce, null).catch(() => null));
    return pending !== null && pending.expiresAt > this.now();
  }

  async consumePendingNonce(nonce: string | null | undefined): Promise<boolean> {
    if (typeof nonce !== 'string' || nonce === '') return false;
    const pending = readPendingNonce(await this.host.prefs.get(accountPrefKeys.pendingNonce, null).catch(() => null));
    if (pending === null || pending.expiresAt <= this.now() || pending.value !== nonce) return false;
    await this.host.prefs.set(accountPrefKeys.pendingNonce, null);
    return true;
  }

  async requestMagicLink(email: string, { marketing }: { marketing: boolean }): Promise<void> {
    const deviceId = await this.deviceId();
    const nonce = await this.freshNonce();
    const response = await this.post('/auth/magic-link', {
      email,
      deviceId,
      platform: this.platform,
      acceptedTerms: TERMS_VERSION,
      marketingOptIn: marketing,
      nonce,
    });
    if (response.status === 429) throw new AuthError('too_soon');
    if (!response.ok) throw new AuthError(authErrorCode(await serviceCode(response)));
  }

  private async browserUrl(path: string, marketing: boolean): Promise<string> {
    const query = new URLSearchParams([
      ['device_id', await this.deviceId()],
      ['platform', this.platform],
      ['terms', TERMS_VERSION],
      ['marketing', marketing ? '1' : '0'],
      ['nonce', await this.freshNonce()],
    ]);
    return `${this.base()}${path}?${query.toString()}`;
  }

  yandexUrl({ marketing }: { marketing: boolean }): Promise<string> {
    return this.browserUrl('/auth/yandex', marketing);
  }

  toveloUrl({ marketing }: { marketing: boolean }): Promise<string> {
    return this.browserUrl('/auth/tovelo', marketing);
  }

  async loginMethods(): Promise<LoginMethods> {
    let response: Response;
    try {
      response = await this.send('/auth/methods');
    } catch {
      return { yandex: true, tovelo: true };
    }
    if (!response.ok) return { yandex: false, tovelo: false };
    const body = await jsonOf(response);
    if (typeof body !== 'object' || body === null) return { yandex: true, tovelo: true };
    const answer = body as Record<string, unknown>;
    return { yandex: answer.yandex === true, tovelo: answer.tovelo === true };
  }

  /**
   * Completes a sign-in from a callback link. A link can be opened by any page or program, so a
   * letter's token is taken only while a sign-in started here is pending, and a direct token only
   * with that sign-in's own nonce; either way the pending sign-in is over afterwards.
   */
  async adopt(callback: AuthCallback): Promise<AuthSession> {
    if (callback.error !== null) throw new AuthError(authErrorCode(callback.error));
    if (callback.magicToken !== null) {
      if (!(await this.signInPending())) throw new AuthError('link_dead');
      const session = await this.exchangeMagicToken(callback.magicToken);
      await this.host.prefs.set(accountPrefKeys.pendingNonce, null).catch(() => undefined);
      return session;
    }
    if (callback.accessToken !== null) {
      if (!(await this.consumePendingNonce(callback.nonce))) throw new AuthError('link_dead');
      const now = this.now();
      const session: AuthSession = {
        accessToken: callback.accessToken,
        refreshToken: callback.refreshToken ?? '',
        expiresAt: callback.expiresIn !== null ? now + callback.expiresIn * 1000 : now + DIRECT_TOKEN_FALLBACK_MS,
        userId: '',
        email: '',
        deviceId: await this.deviceId(),
      };
      return this.persist(await this.identify(session));
    }
    throw new AuthError('server');
  }

  async exchangeMagicToken(token: string): Promise<AuthSession> {
    const deviceId = await this.deviceId();
    const query = new URLSearchParams([
      ['token', token],
      ['device_id', deviceId],
      ['format', 'json'],
    ]);
    const response = await this.send(`/auth/magic-link/callback?${query.toString()}`, { headers: { 'x-device-id': deviceId } });
    if (response.status === 410 || response.status === 400) throw new AuthError(authErrorCode(await serviceCode(response)));
    if (!response.ok) throw new AuthError('server');
    return this.persist(this.fromResponse(await jsonOf(response), deviceId));
  }

  /** The session completed with the account's identity; unchanged when the service does not answer. */
  async identify(session: AuthSession): Promise<AuthSession> {
    try {
      const response = await this.send('/auth/me', {
        headers: { authorization: `Bearer ${session.accessToken}`, 'x-device-id': session.deviceId },
      });
      if (!response.ok) return session;
      return sessionWithIdentity(session, await jsonOf(response));
    } catch {
      return session;
    }
  }

  fromResponse(answer: unknown, deviceId: string): AuthSession {
    const session = sessionFromAnswer(answer, deviceId, this.now());
    if (session === null) throw new AuthError('server');
    return session;
  }

  /** A usable access token, renewed when less than 30 s are left; null without one. */
  async accessToken(): Promise<string | null> {
    const session = this.session;
    if (session === null) return null;
    if (session.expiresAt - TOKEN_MARGIN_MS > this.now()) return session.accessToken;
    return (await this.refresh())?.accessToken ?? null;
  }

  /** Renews the tokens; callers during a renewal share its one request. */
  refresh(): Promise<AuthSession | null> {
    this.refreshing ??= this.refreshOnce().finally(() => {
      this.refreshing = null;
    });
    return this.refreshing;
  }

  private async refreshOnce(): Promise<AuthSession | null> {
    const session = this.session;
    if (session === null || session.refreshToken === '') return null;
    let response: Response;
    try {
      response = await this.post('/auth/refresh', { refreshToken: session.refreshToken });
    } catch {
      return null;
    }
    if (response.status === 401 || response.status === 400) {
      // A session signed out meanwhile, or replaced by a new sign-in, is not this refresh's to clear.
      if (this.session === session) await this.clear();
      return null;
    }
    if (!response.ok) return null;
    let next: AuthSession;
    try {
      next = this.fromResponse(await jsonOf(response), session.deviceId);
    } catch {
      return null;
    }
    if (this.session !== session) return this.session;
    // The consents the token answer does not carry stay as confirmed before.
    if (session.marketingOptIn !== undefined) next.marketingOptIn = session.marketingOptIn;
    return this.persist(next);
  }

  /**
   * A request with the access token; a 401 renews the token once and sends again. Without a token
   * nothing is sent and the answer is null.
   */
  async withToken(path: string, body: unknown): Promise<Response | null> {
    const token = await this.accessToken();
    if (token === null) return null;
    const response = await this.post(path, body, { authorization: `Bearer ${token}` });
    if (response.status !== 401) return response;
    const renewed = await this.refresh();
    if (renewed === null) return response;
    return this.post(path, body, { authorization: `Bearer ${renewed.accessToken}` });
  }

  /** Forgets the session first, then tells the service; the service's answer does not matter. */
  async signOut(): Promise<void> {
    const session = this.session;
    await this.clear();
    if (session === null || session.refreshToken === '') return;
    try {
      await this.post('/auth/logout', { refreshToken: session.refreshToken });
    } catch {
      // Signed out here all the same.
    }
  }

  private async setConsent(path: string, field: 'marketingOptIn' | 'analyticsOptIn', on: boolean): Promise<boolean> {
    const response = await this.withToken(path, { optIn: on });
    if (response === null || !response.ok) throw new AuthError('server');
    const body = await jsonOf(response);
    if (typeof body !== 'object' || body === null || typeof (body as Record<string, unknown>)[field] !== 'boolean') {
      // Without the service's confirmation the value in effect is unknown: nothing changes.
      throw new AuthError('server');
    }
    const confirmed = (body as Record<string, unknown>)[field] === true;
    const session = this.session;
    if (session !== null) await this.persist({ ...session, [field]: confirmed });
    return confirmed;
  }

  /** The marketing consent as the service confirmed it; kept in the stored session. */
  setMarketingConsent(on: boolean): Promise<boolean> {
    return this.setConsent('/auth/marketing-consent', 'marketingOptIn', on);
  }

  /** The usage-statistics consent as the service confirmed it; kept in the stored session. */
  setAnalyticsConsent(on: boolean): Promise<boolean> {
    return this.setConsent('/auth/analytics-consent', 'analyticsOptIn', on);
  }

  /** Uploads a batch of usage events: true when the service took it. */
  async sendAnalyticsEvents(events: readonly unknown[]): Promise<boolean> {
    try {
      const response = await this.withToken('/analytics/events', { events });
      return response !== null && response.ok;
    } catch {
      return false;
    }
  }
}
