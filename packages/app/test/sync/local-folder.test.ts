import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { closeSyncFolder, openSyncFolder } from '../../src/host/sync-folder';
import { DesktopVaultStorage } from '../../src/host/vault-storage';
import { LOCK_FOLDER, LocalFolderBackend, NEW_FILE, PreconditionFailed, SyncEngine, contentEtag } from '../../src/sync';
import { DEVICE_NAME_KEY, ensureDeviceName } from '../../src/sync/device-name';
import { MemoryVaultStorage, utf8Encode, type VaultEntry } from '../../src/vault';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { TestVault, decode } from './helpers';

afterEach(() => {
  setBridgeTransport(null);
});

/** A memory folder that renames like a file system: never a folder onto one that holds anything. */
class FileSystemRenames extends MemoryVaultStorage {
  override async rename(from: string, to: string): Promise<void> {
    let inside: VaultEntry[] = [];
    if (this.dirs.has(to)) inside = await this.list(to);
    if (inside.length > 0) throw new Error(`${to}: Directory not empty (os error 39)`);
    return super.rename(from, to);
  }
}

describe('LocalFolderBackend', () => {
  it('names every version of a file by its bytes, whatever its time', () => {
    const one = contentEtag(utf8Encode('план: купить'));
    expect(one).toMatch(/^[0-9a-z]+-[0-9a-f]{16}$/);
    expect(contentEtag(utf8Encode('план: купить'))).toBe(one);
    // Same length, different bytes: the time and size alone could not tell them apart.
    expect(contentEtag(utf8Encode('план: продать'.slice(0, 12)))).not.toBe(one);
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
    expect(listing.partial).toBeUndefined();
    expect(listing.map((entry) => entry.path).sort()).toEqual(['.pernoka/crdt/n.bin', 'a.md', 'x.html', 'Папка/b.md']);
    const b = listing.find((entry) => entry.path === 'Папка/b.md')!;
    expect(b).toEqual({ path: 'Папка/b.md', etag: contentEtag(utf8Encode('bb')), mtime: b.mtime, size: 2 });
  });

  it('says so when a folder could not be listed', async () => {
    const folder = new MemoryVaultStorage({ files: { 'a.md': 'a', 'Папка/b.md': 'b' } });
    const list = folder.list.bind(folder);
    folder.list = (path) => (path === 'Папка' ? Promise.reject(new Error('Permission denied (os error 13)')) : list(path));
    const listing = await new LocalFolderBackend(folder).list();
    expect(listing.map((entry) => entry.path)).toEqual(['a.md']);
    expect(listing.partial).toBe(true);
  });

  it('sees a rewrite within the same millisecond and of the same size', async () => {
    const folder = new MemoryVaultStorage({ now: () => 5000, files: { 'a.md': 'один' } });
    const backend = new LocalFolderBackend(folder, { now: () => 5000 });
    const [before] = await backend.list();
    await folder.write('a.md', utf8Encode('два!'.padEnd(4)));
    expect((await folder.stat('a.md'))!.mtime).toBe(5000);
    const [after] = await backend.list();
    expect(after.etag).not.toBe(before.etag);
  });

  it('checks an expected etag, refuses a new file over one present, and writes a file that is gone whatever the expected etag', async () => {
    let clock = 5000;
    const folder = new MemoryVaultStorage({ now: () => clock++, files: { 'a.md': 'a' } });
    const backend = new LocalFolderBackend(folder);
    const { etag } = (await backend.get('a.md'))!;
    const written = await backend.put('a.md', utf8Encode('b'), etag);
    expect(written).toEqual({ etag: contentEtag(utf8Encode('b')) });
    await expect(backend.put('a.md', utf8Encode('c'), etag)).rejects.toEqual(new PreconditionFailed('a.md', written.etag));
    await expect(backend.put('a.md', utf8Encode('c'), NEW_FILE)).rejects.toEqual(new PreconditionFailed('a.md', written.etag));
    expect(await backend.put('gone.md', utf8Encode('g'), 'whatever')).toEqual({ etag: contentEtag(utf8Encode('g')) });
    expect(await backend.put('new.md', utf8Encode('n'), NEW_FILE)).toEqual({ etag: contentEtag(utf8Encode('n')) });
    await backend.remove('missing.md');
    expect(await folder.list(LOCK_FOLDER)).toEqual([]);
  });

  it.each([
    ['a file system', () => new FileSystemRenames({ now: () => 7000, files: { 'a.md': 'база' } })],
    ['a storage that merges folders', () => new MemoryVaultStorage({ now: () => 7000, files: { 'a.md': 'база' } })],
  ])('lets one of two devices writing over the same version at once win, on %s', async (_name, make) => {
    const folder = make();
    const [one, two] = [new LocalFolderBackend(folder), new LocalFolderBackend(folder)];
    const { etag } = (await one.get('a.md'))!;
    const outcomes = await Promise.allSettled([
      one.put('a.md', utf8Encode('первое'), etag),
      two.put('a.md', utf8Encode('второе'), etag),
      one.put('b.md', utf8Encode('новое 1'), NEW_FILE),
      two.put('b.md', utf8Encode('новое 2'), NEW_FILE),
    ]);
    expect(outcomes.map((outcome) => outcome.status).sort()).toEqual(['fulfilled', 'fulfilled', 'rejected', 'rejected']);
    for (const outcome of outcomes) if (outcome.status === 'rejected') expect(outcome.reason).toBeInstanceOf(PreconditionFailed);
    expect([outcomes[0].status, outcomes[1].status]).toContain('fulfilled');
  });

  it('clears a holder left by a program that stopped while holding the lock', async () => {
    let clock = 1_000_000;
    const folder = new FileSystemRenames({ now: () => clock, files: { [`${LOCK_FOLDER}/dead`]: '' } });
    clock += 120_000;
    const backend = new LocalFolderBackend(folder, { now: () => clock });
    expect(await backend.put('a.md', utf8Encode('a'))).toEqual({ etag: contentEtag(utf8Encode('a')) });
  });

  it('keeps both edits of two devices syncing with the folder at once', async () => {
    const folder = new MemoryVaultStorage({ now: () => 9000 });
    const devices = ['laptop', 'phone'].map((name) => {
      const storage = new MemoryVaultStorage({ files: name === 'laptop' ? { 'x.md': 'a\nb\nc' } : {} });
      return { storage, engine: new SyncEngine(new TestVault(storage), new LocalFolderBackend(folder, { now: () => 9000 }), { deviceName: name }) };
    });
    for (const device of devices) await device.engine.sync();
    await devices[0].storage.write('x.md', utf8Encode('A\nb\nc'));
    await devices[1].storage.write('x.md', utf8Encode('a\nb\nC'));
    await Promise.all(devices.map((device) => device.engine.sync()));
    for (const device of [...devices, ...devices]) await device.engine.sync();
    for (const device of devices) expect(decode(await device.storage.read('x.md'))).toBe('A\nb\nC');
    expect(decode(await folder.read('x.md'))).toBe('A\nb\nC');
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
