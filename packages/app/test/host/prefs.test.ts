import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { DesktopPrefs, desktopPrefKeys, rememberVaultPath, restoreVaultPath, vaultPathKey } from '../../src/host/prefs';
import type { FakeHost } from '../fake-host/fake-host';
import { startFakeHost } from '../fake-host/use-fake-host';
import { HostFailure } from '../fake-host/wire';
import { readBootPrefs } from '../../src/controller/boot-prefs';
import type { PrefStore } from '../../src/boot/host-types';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  setBridgeTransport(null);
});

describe('DesktopPrefs', () => {
  it('tells a stored null from a missing key and keeps values as JSON', async () => {
    const host = startFakeHost();
    host.stores.seed('prefs.json', { locale: null, 'editor.width': 640 });
    const prefs = new DesktopPrefs();
    expect(await prefs.get('locale', 'ru')).toBeNull();
    expect(await prefs.get('editor.width', 0)).toBe(640);
    expect(await prefs.get('missing', 'fallback')).toBe('fallback');
    await prefs.set('panes', { library: 240, list: 320 });
    expect(host.stores.contents('prefs.json').panes).toEqual({ library: 240, list: 320 });
    await prefs.remove('panes');
    expect(await prefs.get('panes', 'gone')).toBe('gone');
  });

  it('reads the boot preferences in one request, as reading them one by one gives them', async () => {
    const host = startFakeHost();
    const stored = {
      locale: null,
      'list.sort': { Работа: 'title' },
      'search.recent': ['план', 7],
      'security.autoLockMinutes': 15,
      'attachments.placement': 'nonsense',
      onboarded: true,
      'editor.width': 640,
    };
    host.stores.seed('prefs.json', stored);
    const prefs = new DesktopPrefs();
    const many = await prefs.getMany(['locale', 'onboarded', 'missing']);
    expect([...many]).toEqual([
      ['locale', null],
      ['onboarded', true],
    ]);
    const before = host.calls.length;
    const atOnce = await readBootPrefs(prefs);
    expect(host.commandNames().slice(before)).toEqual(['plugin:store|entries']);
    const oneByOne: PrefStore = { get: (key, fallback) => prefs.get(key, fallback), set: prefs.set.bind(prefs), remove: prefs.remove.bind(prefs), subscribe: prefs.subscribe.bind(prefs) };
    expect(atOnce).toEqual(await readBootPrefs(oneByOne));
    expect(atOnce.values).toMatchObject({ locale: null, onboarded: true, autoLock: 15, recent: ['план'] });

    // A store that cannot list its entries is read key by key.
    host.override('plugin:store|entries', () => {
      throw new HostFailure('no entries');
    });
    expect(await readBootPrefs(prefs)).toEqual(atOnce);
  });

  it('opens the store once for concurrent first calls, and a failed opening stays failed', async () => {
    const host = startFakeHost();
    const prefs = new DesktopPrefs();
    await Promise.all([prefs.get('a', null), prefs.get('b', null), prefs.set('c', 1)]);
    expect(host.commandNames().filter((c) => c === 'plugin:store|load')).toHaveLength(1);

    const broken = startFakeHost();
    let loads = 0;
    broken.override('plugin:store|load', () => {
      loads++;
      throw new HostFailure('prefs.json: Permission denied (os error 13)');
    });
    const failing = new DesktopPrefs();
    await expect(failing.get('a', null)).rejects.toThrow('prefs.json: Permission denied (os error 13)');
    await expect(failing.set('a', 1)).rejects.toThrow('prefs.json: Permission denied (os error 13)');
    expect(loads).toBe(1);
  });

  it('refuses credential keys before anything reaches the store', async () => {
    const host = startFakeHost();
    const prefs = new DesktopPrefs();
    for (const key of ['auth.session', 'sync.yandexToken']) {
      await expect(prefs.set(key, { accessToken: 'secret' })).rejects.toThrow(`учётные данные не хранятся в prefs.json: ${key}`);
    }
    expect(host.calls.filter((c) => c.command === 'plugin:store|set')).toHaveLength(0);
  });

  it('subscribe hands over new values, no value on delete, and only for its store and key', async () => {
    const host = startFakeHost();
    const prefs = new DesktopPrefs();
    const seen: unknown[][] = [];
    const stop = prefs.subscribe('locale', (...args) => seen.push(args));
    await settle();
    await prefs.set('locale', 'en');
    await prefs.set('other', 'x');
    const otherStore = await host.handle('plugin:store|load', { headers: {}, body: JSON.stringify({ path: 'other.json' }) });
    const rid = JSON.parse(new TextDecoder().decode(otherStore.body)) as number;
    host.stores.set(rid, 'locale', 'ru');
    await prefs.remove('locale');
    await settle();
    expect(seen).toEqual([['en'], []]);
    stop();
  });

  it('a stop called before the subscription exists still ends it', async () => {
    const host = startFakeHost();
    const prefs = new DesktopPrefs();
    const seen: unknown[] = [];
    prefs.subscribe('locale', (value) => seen.push(value))();
    await settle();
    await prefs.set('locale', 'en');
    await settle();
    expect(seen).toEqual([]);
    expect(host.listening.has('store://change')).toBe(false);
  });
});

describe('vault path per owner', () => {
  let host: FakeHost;
  const stored = () => host.stores.contents('prefs.json');

  it.each([
    ['the owner key wins', { 'desktop.vaultPath.local': '/a', 'desktop.vaultPath': '/legacy' }, 'local', '/a', {}],
    ['the legacy path with no owner recorded goes to the first owner who asks', { 'desktop.vaultPath': '/legacy' }, 'anna@x.ru', '/legacy', { 'shell.vaultPath.legacyOwner': 'anna@x.ru' }],
    ['the legacy path of this owner', { 'desktop.vaultPath': '/legacy', 'shell.vaultPath.legacyOwner': 'local' }, 'local', '/legacy', {}],
    ['the legacy path of another owner is not this owner’s', { 'desktop.vaultPath': '/legacy', 'shell.vaultPath.legacyOwner': 'local' }, 'anna@x.ru', null, {}],
    ['nothing stored', {}, 'local', null, {}],
  ])('restoreVaultPath: %s', async (_name, seed, owner, expected, recorded) => {
    host = startFakeHost();
    host.stores.seed('prefs.json', seed);
    expect(await restoreVaultPath(new DesktopPrefs(), owner)).toBe(expected);
    expect(stored()).toEqual({ ...seed, ...recorded });
  });

  it('rememberVaultPath: the first owner ever takes the legacy key too; a later owner only its own', async () => {
    host = startFakeHost();
    const prefs = new DesktopPrefs();
    await rememberVaultPath(prefs, 'local', '/home/u/Заметки');
    expect(stored()).toEqual({
      [vaultPathKey('local')]: '/home/u/Заметки',
      [desktopPrefKeys.vaultPath]: '/home/u/Заметки',
      [desktopPrefKeys.legacyOwner]: 'local',
    });
    await rememberVaultPath(prefs, 'anna@x.ru', '/home/u/Anna');
    await rememberVaultPath(prefs, 'local', '/home/u/Новая');
    expect(stored()).toEqual({
      'desktop.vaultPath.local': '/home/u/Новая',
      'desktop.vaultPath.anna@x.ru': '/home/u/Anna',
      'desktop.vaultPath': '/home/u/Новая',
      'shell.vaultPath.legacyOwner': 'local',
    });
    expect(await restoreVaultPath(prefs, 'anna@x.ru')).toBe('/home/u/Anna');
  });
});
