import { afterEach, describe, expect, it } from 'vitest';
import { AccountClient } from '../../src/account';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopCredentials } from '../../src/host/credentials';
import { DesktopPrefs } from '../../src/host/prefs';
import { startFakeHost } from '../fake-host/use-fake-host';

afterEach(() => setBridgeTransport(null));

describe("the session on the desktop's credential road", () => {
  it('a session an earlier run left in prefs.json is moved into the keyring once; sign-out removes it there', async () => {
    const host = startFakeHost();
    const keyring = new Map<string, string>();
    host.override('secret_get', (args) => keyring.get(String(args.name)) ?? null);
    host.override('secret_set', (args) => (keyring.set(String(args.name), String(args.value)), null));
    host.override('secret_delete', (args) => (keyring.delete(String(args.name)), null));
    const old = { accessToken: 'at-old', refreshToken: '', expiresAt: 1, userId: 'u', email: 'old@example.test', deviceId: 'dev-earlier-run' };
    host.stores.seed('prefs.json', { 'auth.session': old, locale: 'ru' });

    const prefs = new DesktopPrefs();
    const client = () =>
      new AccountClient(
        { cloudBaseUrl: 'https://example.invalid/api/v1', prefs, credentials: new DesktopCredentials(prefs), platform: { kind: 'windows' } as never },
        { fetch: async () => new Response(null, { status: 204 }) },
      );
    expect(await client().load()).toMatchObject({ email: 'old@example.test', deviceId: 'dev-earlier-run' });
    expect(JSON.parse(keyring.get('auth.session')!)).toMatchObject({ accessToken: 'at-old' });
    expect(host.stores.contents('prefs.json')).toEqual({ locale: 'ru' });

    const again = client();
    expect(await again.load()).toMatchObject({ accessToken: 'at-old' });
    await again.signOut();
    expect(keyring.has('auth.session')).toBe(false);
    expect(await client().load()).toBeNull();
  });
});
