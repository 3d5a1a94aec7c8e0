import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopCredentials } from '../../src/host/credentials';
import { DesktopPrefs } from '../../src/host/prefs';
import type { FakeHost } from '../fake-host/fake-host';
import { startFakeHost } from '../fake-host/use-fake-host';
import { HostFailure } from '../fake-host/wire';

afterEach(() => {
  setBridgeTransport(null);
});

/** The host's credential commands over an in-memory keyring; `down` makes them fail as without one. */
function withKeyring(host: FakeHost) {
  const keyring = new Map<string, string>();
  const state = { down: false };
  const check = () => {
    if (state.down) throw new HostFailure('защищённое хранилище недоступно: The name org.freedesktop.secrets was not provided');
  };
  host.override('secret_get', (args) => {
    check();
    return keyring.get(String(args.name)) ?? null;
  });
  host.override('secret_set', (args) => {
    check();
    keyring.set(String(args.name), String(args.value));
    return null;
  });
  host.override('secret_delete', (args) => {
    check();
    keyring.delete(String(args.name));
    return null;
  });
  return { keyring, state };
}

describe('DesktopCredentials', () => {
  it('keeps values as JSON in the keyring; null removes them', async () => {
    const host = startFakeHost();
    const { keyring } = withKeyring(host);
    const credentials = new DesktopCredentials(new DesktopPrefs());
    const session = { accessToken: 'a', refreshToken: 'r', deviceId: 'dev-1', expiresAt: 1 };
    await credentials.set('auth.session', session);
    await credentials.set('sync.yandexToken', 'y0_token');
    expect(keyring.get('auth.session')).toBe(JSON.stringify(session));
    expect(await credentials.get('auth.session')).toEqual(session);
    expect(await credentials.get('sync.yandexToken')).toBe('y0_token');
    await credentials.set('sync.yandexToken', null);
    expect(keyring.has('sync.yandexToken')).toBe(false);
    expect(await credentials.get('sync.yandexToken')).toBeNull();
    expect(host.calls.filter((c) => c.command === 'plugin:store|set')).toHaveLength(0);
  });

  it('moves a value left in prefs.json into the keyring once and removes it from the file', async () => {
    const host = startFakeHost();
    const { keyring } = withKeyring(host);
    const session = { accessToken: 'old', deviceId: 'dev-2' };
    host.stores.seed('prefs.json', { 'auth.session': session, 'sync.yandexToken': 'y0_old', locale: 'en' });
    const credentials = new DesktopCredentials(new DesktopPrefs());
    expect(await credentials.get('auth.session')).toEqual(session);
    expect(await credentials.get('sync.yandexToken')).toBe('y0_old');
    expect(JSON.parse(keyring.get('auth.session') ?? 'null')).toEqual(session);
    expect(host.stores.contents('prefs.json')).toEqual({ locale: 'en' });
    // Once moved, the file is not read again.
    const reads = host.calls.filter((c) => c.command === 'plugin:store|get').length;
    expect(await credentials.get('auth.session')).toEqual(session);
    expect(host.calls.filter((c) => c.command === 'plugin:store|get')).toHaveLength(reads);
  });

  it('without a keyring leaves the file as it was and rejects writes with the host text', async () => {
    const host = startFakeHost();
    const { state } = withKeyring(host);
    host.stores.seed('prefs.json', { 'sync.yandexToken': 'y0_old' });
    const credentials = new DesktopCredentials(new DesktopPrefs());
    state.down = true;
    await expect(credentials.get('sync.yandexToken')).rejects.toThrow('защищённое хранилище недоступно');
    await expect(credentials.set('auth.session', { accessToken: 'x' })).rejects.toThrow('защищённое хранилище недоступно');
    expect(host.stores.contents('prefs.json')).toEqual({ 'sync.yandexToken': 'y0_old' });
    // A keyring that reads but cannot take the moved value: the value serves this run, the file stays.
    state.down = false;
    host.override('secret_set', () => {
      throw new HostFailure('защищённое хранилище недоступно: Cannot create an item in a locked collection');
    });
    expect(await credentials.get('sync.yandexToken')).toBe('y0_old');
    expect(host.stores.contents('prefs.json')).toEqual({ 'sync.yandexToken': 'y0_old' });
  });

  it('refuses names outside the credentials before asking the host', async () => {
    const host = startFakeHost();
    withKeyring(host);
    const credentials = new DesktopCredentials();
    await expect(credentials.get('locale' as never)).rejects.toThrow('недопустимое имя секрета: locale');
    expect(host.calls).toHaveLength(0);
  });
});
