import { describe, expect, it } from 'vitest';
import { AuthError, NONCE_LIFETIME_MS, SESSION_CREDENTIAL, accountPrefKeys, type AuthSession } from '../../src/account';
import { browserLink, callbackOf, clientRig, useMakerService } from './service-harness';

const service = useMakerService();

const codeOf = async (work: Promise<unknown>) => {
  try {
    await work;
  } catch (error) {
    return error instanceof AuthError ? error.code : `not an AuthError: ${String(error)}`;
  }
  return 'no failure';
};

/** A client signed in by a letter to the address. */
async function signedIn(email = 'anna@example.test') {
  const rig = clientRig(service.current);
  await rig.client.requestMagicLink(email, { marketing: false });
  const session = await rig.client.adopt(callbackOf(service.current.lastLetter(email)!.appLink));
  return { ...rig, session };
}

describe('account client: sign-in by letter', () => {
  it("asks for the letter, trades the letter's token and keeps the session only in the credential store", async () => {
    const { client, host } = clientRig(service.current);
    await client.requestMagicLink('Anna@Example.test', { marketing: true });

    const [sent] = service.current.requestsTo('/auth/magic-link');
    expect(Object.keys(sent.body)).toEqual(['email', 'deviceId', 'platform', 'acceptedTerms', 'marketingOptIn', 'nonce']);
    expect(sent.body).toMatchObject({ email: 'Anna@Example.test', platform: 'windows', acceptedTerms: '0.9', marketingOptIn: true });
    expect(sent.body.deviceId).toMatch(/^dev-[0-9a-f]{32}$/);
    expect(sent.body.nonce).toMatch(/^[0-9a-f]{32}$/);
    expect(host.prefs.values.get(accountPrefKeys.deviceId)).toBe(sent.body.deviceId);

    const session = await client.adopt(callbackOf(service.current.lastLetter('anna@example.test')!.appLink));
    expect(session).toMatchObject({ email: 'anna@example.test', deviceId: sent.body.deviceId });
    const [exchange] = service.current.requestsTo('/auth/magic-link/callback');
    expect(Object.keys(exchange.query)).toEqual(['token', 'device_id', 'format']);
    expect(exchange.headers['x-device-id']).toBe(sent.body.deviceId);
    expect(host.credentials.entries.get(SESSION_CREDENTIAL)).toEqual(session);
    expect(JSON.stringify([...host.prefs.values])).not.toContain(session.accessToken);
    // The sign-in is over: the same link (or any other letter link) is refused from now on.
    expect(host.prefs.values.get(accountPrefKeys.pendingNonce)).toBeNull();
    expect(await codeOf(client.adopt(callbackOf(service.current.lastLetter('anna@example.test')!.appLink)))).toBe('link_dead');
  });

  it('refuses letter links that no sign-in of this device asked for, without asking the service', async () => {
    const { client, clock } = clientRig(service.current);
    expect(await codeOf(client.adopt(callbackOf('pernoka://auth?token=ml-from-a-web-page')))).toBe('link_dead');

    await client.requestMagicLink('late@example.test', { marketing: false });
    clock.now += NONCE_LIFETIME_MS;
    expect(await codeOf(client.adopt(callbackOf(service.current.lastLetter('late@example.test')!.appLink)))).toBe('link_dead');
    expect(service.current.requestsTo('/auth/magic-link/callback')).toEqual([]);
  });

  it.each([
    ['a second letter within the pause', async () => undefined, 'too_soon'],
    ['mail the service could not send', async () => void (service.current.switches.mailFails = true), 'mail_failed'],
    ['a refusal that is not JSON', async () => service.current.failNext('/auth/magic-link', { status: 500, raw: '<h1>oops</h1>' }), 'server'],
    ['a refusal with an unknown code', async () => service.current.failNext('/auth/magic-link', { status: 403, body: { error: { code: 'banned' } } }), 'server'],
  ])('a letter request fails on %s', async (_name, arrange, code) => {
    const { client } = clientRig(service.current);
    await client.requestMagicLink('twice@example.test', { marketing: false }).catch(() => undefined);
    await arrange();
    expect(await codeOf(client.requestMagicLink('twice@example.test', { marketing: false }))).toBe(code);
  });

  it.each([
    ['a used letter', async () => undefined, 'link_dead'],
    ['a server failure', async () => service.current.failNext('/auth/magic-link/callback', { status: 502, raw: 'bad gateway' }), 'server'],
    ['a token answer that is not JSON', async () => service.current.failNext('/auth/magic-link/callback', { status: 200, raw: 'ok' }), 'server'],
  ])('trading a letter token fails on %s', async (_name, arrange, code) => {
    const { client } = clientRig(service.current);
    await client.requestMagicLink('used@example.test', { marketing: false });
    const letter = service.current.lastLetter('used@example.test')!;
    letter.used = _name === 'a used letter';
    await arrange();
    expect(await codeOf(client.exchangeMagicToken(letter.token))).toBe(code);
    expect(client.current()).toBeNull();
  });

  it('a letter opened on another device is refused by the service', async () => {
    const asked = clientRig(service.current);
    await asked.client.requestMagicLink('other@example.test', { marketing: false });
    const elsewhere = clientRig(service.current);
    await elsewhere.client.freshNonce();
    expect(await codeOf(elsewhere.client.adopt(callbackOf(service.current.lastLetter('other@example.test')!.appLink)))).toBe('link_dead');
  });

  it('a request that gets no answer is unreachable', async () => {
    const { client, host } = clientRig(service.current);
    host.cloudBaseUrl = 'https://127.0.0.1:1/api/v1';
    expect(await codeOf(client.requestMagicLink('a@example.test', { marketing: false }))).toBe('unreachable');
  });
});

describe('account client: sign-in in the browser', () => {
  it('builds the address with its query in order and takes the direct token only with its nonce', async () => {
    const { client, host } = clientRig(service.current);
    service.current.switches.browserUser = 'Browser@Example.test';
    const address = await client.yandexUrl({ marketing: true });
    const url = new URL(address);
    expect(`${url.origin}${url.pathname}`).toBe(`${service.current.baseUrl}/auth/yandex`);
    expect([...url.searchParams.keys()]).toEqual(['device_id', 'platform', 'terms', 'marketing', 'nonce']);
    expect(url.searchParams.get('marketing')).toBe('1');

    const link = await browserLink(service.current, address);
    const session = await client.adopt(callbackOf(link));
    expect(session).toMatchObject({ email: 'browser@example.test', marketingOptIn: true, deviceId: url.searchParams.get('device_id') });
    expect(host.credentials.entries.get(SESSION_CREDENTIAL)).toEqual(session);
    // The nonce is used up: the same link again is dead.
    expect(await codeOf(client.adopt(callbackOf(link)))).toBe('link_dead');
  });

  it.each([
    ['without a nonce', (link: string) => link.replace(/&nonce=[0-9a-f]+/, '')],
    ['with the nonce of an older sign-in', (link: string) => link],
  ])('refuses a direct token %s', async (name, edit) => {
    const { client } = clientRig(service.current);
    const link = edit(await browserLink(service.current, await client.toveloUrl({ marketing: false })));
    if (name.includes('older')) await client.requestMagicLink('newer@example.test', { marketing: false });
    expect(await codeOf(client.adopt(callbackOf(link)))).toBe('link_dead');
    expect(client.current()).toBeNull();
  });

  it('a direct token whose identity cannot be asked for is kept with an empty address', async () => {
    const { client, host } = clientRig(service.current);
    const link = await browserLink(service.current, await client.yandexUrl({ marketing: false }));
    service.current.failNext('/auth/me', { status: 503, raw: 'later' });
    const session = await client.adopt(callbackOf(link));
    expect(session).toMatchObject({ email: '', userId: '' });
    expect(host.credentials.entries.get(SESSION_CREDENTIAL)).toEqual(session);
  });

  it('a refused browser sign-in comes back as its error', async () => {
    const { client } = clientRig(service.current);
    service.current.switches.browserError = 'oauth_denied';
    expect(await codeOf(client.adopt(callbackOf(await browserLink(service.current, await client.yandexUrl({ marketing: false })))))).toBe('declined');
  });

  it('a direct token without lifetime or refresh token is stored but gives no access token', async () => {
    const { client } = clientRig(service.current);
    const link = await browserLink(service.current, await client.yandexUrl({ marketing: false }));
    const bare = link.replace(/&refresh_token=[^&]+/, '').replace(/&expires_in=\d+/, '');
    const session = await client.adopt(callbackOf(bare));
    expect(session.refreshToken).toBe('');
    expect(await client.accessToken()).toBeNull();
    expect(service.current.requestsTo('/auth/refresh')).toEqual([]);
  });

  it.each([
    ['the answer', { yandex: true, tovelo: false }, undefined, { yandex: true, tovelo: false }],
    ['only fields that are exactly true', { yandex: 'yes', tovelo: 1 }, undefined, { yandex: false, tovelo: false }],
    ['a refusal: none', null, { status: 500, body: {} }, { yandex: false, tovelo: false }],
    ['a body that is not JSON: both', null, { status: 200, raw: 'methods' }, { yandex: true, tovelo: true }],
  ])('login methods: %s', async (_name, methods, failure, expected) => {
    if (methods) service.current.switches.methods = methods as never;
    if (failure) service.current.failNext('/auth/methods', failure);
    expect(await clientRig(service.current).client.loginMethods()).toEqual(expected);
  });

  it('login methods without the service: both', async () => {
    const { client, host } = clientRig(service.current);
    host.cloudBaseUrl = 'https://127.0.0.1:1/api/v1';
    expect(await client.loginMethods()).toEqual({ yandex: true, tovelo: true });
  });
});

describe('account client: tokens', () => {
  it('renews an access token about to expire once for every caller at the time', async () => {
    const { client, clock, session, host } = await signedIn('renew@example.test');
    clock.now = session.expiresAt - 10_000;
    service.current.switches.delayMs = 50;
    const tokens = await Promise.all([client.accessToken(), client.accessToken(), client.refresh()]);
    expect(service.current.requestsTo('/auth/refresh')).toHaveLength(1);
    expect(tokens[0]).not.toBe(session.accessToken);
    expect(new Set([tokens[0], tokens[1], tokens[2]?.accessToken]).size).toBe(1);
    expect((host.credentials.entries.get(SESSION_CREDENTIAL) as AuthSession).accessToken).toBe(tokens[0]);
    expect(client.refreshing).toBeNull();
  });

  it('a refused renewal ends the session; a failed one keeps it for the next try', async () => {
    const { client, clock, session, host } = await signedIn('refused@example.test');
    clock.now = session.expiresAt;
    service.current.failNext('/auth/refresh', { status: 503, raw: 'later' });
    expect(await client.accessToken()).toBeNull();
    expect(client.current()).toEqual(session);

    service.current.failNext('/auth/refresh', { status: 401, body: { error: { code: 'session_expired' } } });
    expect(await client.refresh()).toBeNull();
    expect(client.current()).toBeNull();
    expect(host.credentials.entries.has(SESSION_CREDENTIAL)).toBe(false);
    expect(await client.accessToken()).toBeNull();
  });

  it('a request refused with 401 is sent once more with a renewed token', async () => {
    const { client, session, host } = await signedIn('retry@example.test');
    service.current.expire(session.accessToken);
    expect(await client.setMarketingConsent(true)).toBe(true);
    const consents = service.current.requestsTo('/auth/marketing-consent');
    expect(consents.map((r) => r.headers.authorization === `Bearer ${session.accessToken}`)).toEqual([true, false]);
    expect(service.current.requestsTo('/auth/refresh')).toHaveLength(1);
    expect(host.credentials.entries.get(SESSION_CREDENTIAL)).toMatchObject({ marketingOptIn: true });
  });

  it('consents are the values the service confirmed, kept in the stored session for the next start', async () => {
    const { client, host } = await signedIn('consent@example.test');
    expect(await client.setAnalyticsConsent(true)).toBe(true);
    service.current.failNext('/auth/analytics-consent', { status: 500, raw: 'x' });
    expect(await codeOf(client.setAnalyticsConsent(false))).toBe('server');
    service.current.failNext('/auth/analytics-consent', { status: 200, raw: 'done' });
    expect(await codeOf(client.setAnalyticsConsent(false))).toBe('server');
    expect(service.current.user('consent@example.test').analyticsOptIn).toBe(true);

    const restarted = clientRig(service.current, { prefs: host.prefs, credentials: host.credentials }).client;
    expect(await restarted.load()).toMatchObject({ email: 'consent@example.test', analyticsOptIn: true });
  });

  it('signing out forgets the session first and tells the service; its failure changes nothing', async () => {
    const { client, session, host } = await signedIn('out@example.test');
    service.current.failNext('/auth/logout', { status: 500, raw: 'x' });
    await client.signOut();
    expect(client.current()).toBeNull();
    expect(host.credentials.entries.has(SESSION_CREDENTIAL)).toBe(false);
    expect(service.current.requestsTo('/auth/logout').map((r) => r.body)).toEqual([{ refreshToken: session.refreshToken }]);
    expect(host.prefs.values.get(accountPrefKeys.deviceId)).toBe(session.deviceId);

    // A session without a refresh token sends nothing.
    await client.persist({ ...session, refreshToken: '' });
    await client.signOut();
    expect(service.current.requestsTo('/auth/logout')).toHaveLength(1);
  });

  it('usage events go with the token; without a session nothing is sent', async () => {
    const { client } = await signedIn('events@example.test');
    expect(await client.sendAnalyticsEvents([{ name: 'app_opened' }])).toBe(true);
    expect(service.current.user('events@example.test').events).toEqual([{ name: 'app_opened' }]);
    await client.clear();
    expect(await client.sendAnalyticsEvents([{ name: 'app_opened' }])).toBe(false);
    expect(service.current.requestsTo('/analytics/events')).toHaveLength(1);
  });
});

describe('account client: stored records', () => {
  it.each([
    ['a valid identifier is kept', 'dev-1234', 'dev-1234'],
    ['7 characters are replaced', 'dev-123', null],
    ['a character outside the set is replaced', 'dev-12 34', null],
    ['a value that is no text is replaced', 42, null],
  ])('device identifier: %s', async (_name, stored, kept) => {
    const { client, host } = clientRig(service.current);
    host.prefs.values.set(accountPrefKeys.deviceId, stored);
    const id = await client.deviceId();
    if (kept !== null) expect(id).toBe(kept);
    else {
      expect(id).toMatch(/^dev-[0-9a-f]{32}$/);
      expect(host.prefs.values.get(accountPrefKeys.deviceId)).toBe(id);
    }
  });

  it.each([
    ['without a text device identifier', { accessToken: 'a', deviceId: 7 }],
    ['without a text access token', { deviceId: 'dev-12345678' }],
    ['that is no object', 'a token'],
  ])('a stored session %s reads as none', async (_name, stored) => {
    const { client, host } = clientRig(service.current);
    host.credentials.entries.set(SESSION_CREDENTIAL, stored);
    expect(await client.load()).toBeNull();
  });

  it('a loaded session names the device from then on', async () => {
    const { client, host } = clientRig(service.current);
    host.prefs.values.set(accountPrefKeys.deviceId, 'dev-stored-one');
    host.credentials.entries.set(SESSION_CREDENTIAL, { accessToken: 'a', deviceId: 'dev-from-service' });
    await client.load();
    expect(await client.deviceId()).toBe('dev-from-service');
  });

  it('a session the credential store cannot take lasts for this run only, never in the preferences', async () => {
    const { client, host } = clientRig(service.current);
    await client.requestMagicLink('nokeyring@example.test', { marketing: false });
    host.credentials.down = true;
    const session = await client.adopt(callbackOf(service.current.lastLetter('nokeyring@example.test')!.appLink));
    expect(client.current()).toEqual(session);
    expect(JSON.stringify([...host.prefs.values])).not.toContain(session.accessToken);
  });
});
