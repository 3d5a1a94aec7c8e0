import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { closeSyncFolder, openSyncFolder } from '../../src/host/sync-folder';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { LocalFolderBackend, PreconditionFailed, SyncEngine, folderEtag } from '../../src/sync';
import { DEVICE_NAME_KEY, ensureDeviceName } from '../../src/sync/device-name';
import { MemoryVaultStorage, utf8Encode } from '../../src/vault';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { TestVault, decode } from './helpers';

afterEach(() => {
  setBridgeTransport(null);
});

describe('LocalFolderBackend', () => {
  it('writes the etag as time and size in base 36', () => {
    expect(folderEtag({ mtime: 1_700_000_000_000, size: 1234 })).toBe('loyw3v28-ya');
  });

  it('lists files outside the service folder and the CRDT logs inside it, nothing else of it', async () => {
    let clock = 1000;
    const folder = new MemoryVaultStorage({
      now: () => clock++,
      files: {
        'a.md': 'a',
        'Папка/b.md': 'bb',
        'x.html': '<p>',
        '.pernoka/index.json': '{}',
        '.pernoka/versions/n.json': '[]',
        '.pernoka/tmp/1.tmp': 't',
        '.pernoka/crdt/n.bin': 'log',
      },
    });
    const listing = await new LocalFolderBackend(folder).list();
    expect(listing.map((entry) => entry.path).sort()).toEqual(['.pernoka/crdt/n.bin', 'a.md', 'x.html', 'Папка/b.md']);
    const b = listing.find((entry) => entry.path === 'Папка/b.md')!;
    expect(b).toEqual({ path: 'Папка/b.md', etag: folderEtag({ mtime: b.mtime, size: 2 }), mtime: b.mtime, size: 2 });
  });

  it('checks an expected etag, and writes a file that is gone whatever the expected etag', async () => {
    let clock = 5000;
    const folder = new MemoryVaultStorage({ now: () => clock++, files: { 'a.md': 'a' } });
    const backend = new LocalFolderBackend(folder);
    const { etag } = (await backend.get('a.md'))!;
    const written = await backend.put('a.md', utf8Encode('b'), etag);
    await expect(backend.put('a.md', utf8Encode('c'), etag)).rejects.toEqual(new PreconditionFailed('a.md', written.etag));
    expect(await backend.put('gone.md', utf8Encode('g'), 'whatever')).toEqual({ etag: expect.stringMatching(/-1$/) });
    await backend.remove('missing.md');
  });

  it('pulls a file rewritten with the same bytes again, and only remembers it when both sides changed', async () => {
    let clock = 1_000_000;
    const folder = new MemoryVaultStorage({ now: () => (clock += 10) });
    const backend = new LocalFolderBackend(folder);
    const storage = new MemoryVaultStorage({ files: { 'a.md': 'same' } });
    const engine = new SyncEngine(new TestVault(storage), backend, { deviceName: 'laptop' });
    await engine.sync();
    await folder.write('a.md', utf8Encode('same'));
    expect(await engine.sync()).toMatchObject({ pulled: 1 });
    await folder.write('a.md', utf8Encode('same'));
    await engine.queue.enqueue('a.md');
    expect(await engine.sync()).toMatchObject({ pulled: 0, pushed: 0, merged: 0, conflicts: 0, pending: 0 });
  });

  it('syncs into a second root the host grants, never moving the vault', async () => {
    const host = startFakeHostWithVault('/home/user/Заметки');
    host.fs.addDir('/media/флешка/Копия');
    host.fs.addFile('/home/user/Заметки/План.md', 'план');
    const copy = await openSyncFolder('/media/флешка/Копия/');
    expect(copy.root).toBe('/media/флешка/Копия');
    const vault = new DesktopVaultStorage('/home/user/Заметки');
    const engine = new SyncEngine(
      { storage: vault, notes: () => [], metaOf: () => undefined, refresh: async () => undefined, rebuild: async () => undefined },
      new LocalFolderBackend(copy),
      { deviceName: 'laptop' },
    );
    expect(await engine.sync()).toMatchObject({ state: 'synced', pushed: 1 });
    expect(host.fs.textAt('/media/флешка/Копия/План.md')).toBe('план');
    expect(host.vaultRoot).toBe('/home/user/Заметки');
    await closeSyncFolder();
    await expect(copy.write('x.md', utf8Encode('x'))).rejects.toThrow('каталог не открыт для записи');
    expect(decode(await vault.read('План.md'))).toBe('план');
  });
});

describe('the device name', () => {
  it('is made once, readable and different per installation, and replaces the shared default', async () => {
    const store = new Map<string, unknown>([[DEVICE_NAME_KEY, 'local']]);
    const prefs = {
      get: async (key: string, fallback?: unknown) => (store.has(key) ? store.get(key) : fallback),
      set: async (key: string, value: unknown) => void store.set(key, value),
    };
    const first = await ensureDeviceName(prefs, 'linux');
    expect(first).toMatch(/^Linux [0-9a-z]{5}$/);
    expect(await ensureDeviceName(prefs, 'linux')).toBe(first);
    const other = await ensureDeviceName({ get: async () => null, set: async () => undefined }, 'windows');
    expect(other).toMatch(/^Windows [0-9a-z]{5}$/);
    const failing = { get: () => Promise.reject(new Error('no store')), set: () => Promise.reject(new Error('no store')) };
    expect(await ensureDeviceName(failing, 'macos')).toMatch(/^Mac /);
  });
});
