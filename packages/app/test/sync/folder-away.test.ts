// A folder target that is away for a run (unreadable, removed, one of its folders unreadable), a
// remove the folder refuses, and a listing taken before this device's own removal: nothing queued is
// dropped, nothing comes back.
import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { closeSyncFolder, openSyncFolder } from '../../src/host/sync-folder';
import { LocalFolderBackend, SYNC_STATE_VERSION, SyncError, type Listing, type SyncBackend } from '../../src/sync';
import { MemoryVaultStorage, SYNC_STATE_PATH, readJson, utf8Encode, type VaultEntry, type VaultStorage } from '../../src/vault';
import { startFakeHostWithVault } from '../fake-host/use-fake-host';
import { decode, testDevice, type TestDevice } from './helpers';

afterEach(() => {
  setBridgeTransport(null);
});

const FOLDER_UNAVAILABLE = 'Папка для копии недоступна — проверьте, что она на месте и её можно открыть. Пока ничего не отправляется и не удаляется';
const NOTES = { 'Папка/План.md': 'план', 'Идеи.md': 'идеи', 'Дела.md': 'дела', 'Список.md': 'список' };

/** A folder that can be made unreadable: all of it, or one folder inside it. */
class AwayFolder extends MemoryVaultStorage {
  unreadable: string | null = null;
  override async list(folder: string): Promise<VaultEntry[]> {
    if (this.unreadable !== null && (this.unreadable === '' || folder === this.unreadable)) {
      throw new Error(`${folder}: Permission denied (os error 13)`);
    }
    return super.list(folder);
  }
}

interface Away {
  folder: VaultStorage;
  /** The folder goes away until `back`. */
  leave(): Promise<void>;
  back(): Promise<void>;
  has(path: string): Promise<boolean>;
  /** The run while away ends unreachable, with the folder's text (else its listing is partial). */
  unreachable: boolean;
}

const aways: [string, () => Promise<Away>][] = [
  [
    'the folder cannot be read',
    async () => {
      const folder = new AwayFolder();
      return {
        folder,
        unreachable: true,
        leave: async () => void (folder.unreadable = ''),
        back: async () => void (folder.unreadable = null),
        has: async (path) => folder.files.has(path),
      };
    },
  ],
  [
    'the folder was removed (a granted second root)',
    async () => {
      const host = startFakeHostWithVault('/home/user/Заметки');
      const root = '/media/флешка/Копия';
      host.fs.addDir(root);
      const folder = await openSyncFolder(root);
      let kept: [string, Uint8Array][] = [];
      return {
        folder,
        unreachable: true,
        leave: async () => {
          kept = host.fs.pathsBelow(root).flatMap((path) => {
            const bytes = host.fs.fileAt(path);
            return bytes === null ? [] : [[path, bytes] as [string, Uint8Array]];
          });
          host.fs.remove(root, true);
        },
        back: async () => {
          host.fs.addDir(root);
          for (const [path, bytes] of kept) host.fs.addFile(path, bytes);
        },
        has: async (path) => host.fs.fileAt(`${root}/${path}`) !== null,
      };
    },
  ],
  [
    'the note’s folder inside it cannot be read',
    async () => {
      const folder = new AwayFolder();
      return {
        folder,
        unreachable: false,
        leave: async () => void (folder.unreadable = 'Папка'),
        back: async () => void (folder.unreadable = null),
        has: async (path) => folder.files.has(path),
      };
    },
  ],
];

const actions: [string, (a: TestDevice) => Promise<{ gone: string; kept?: string }>][] = [
  [
    'a move',
    async (a) => {
      await a.storage.rename('Папка/План.md', 'План на неделю.md');
      await a.queue.enqueue('Папка/План.md', 'delete', 'План на неделю.md');
      await a.queue.enqueue('План на неделю.md', 'put');
      return { gone: 'Папка/План.md', kept: 'План на неделю.md' };
    },
  ],
  [
    'a trash',
    async (a) => {
      await a.vault.trash('Папка/План.md');
      await a.queue.enqueue('Папка/План.md', 'delete');
      return { gone: 'Папка/План.md' };
    },
  ],
  [
    'an edit',
    async (a) => {
      await a.save('Папка/План.md', 'план, правка');
      return { gone: '' };
    },
  ],
];

const entriesOf = async (a: TestDevice): Promise<string[]> => {
  const file = (await readJson(a.storage, SYNC_STATE_PATH)) as { version: number; remotes: Record<string, { entries: object }> };
  expect(file.version).toBe(SYNC_STATE_VERSION);
  return Object.keys(Object.values(file.remotes)[0].entries).sort();
};

describe('a folder target that is away for a run', () => {
  describe.each(aways)('%s', (_name, make) => {
    it.each(actions)('%s waits in the queue with its entry, and nothing comes back', async (action, act) => {
      const away = await make();
      const a = testDevice(new LocalFolderBackend(away.folder), { files: NOTES });
      expect(await a.engine.sync()).toMatchObject({ state: 'synced', pushed: 4 });
      const entries = await entriesOf(a);
      const { gone, kept } = await act(a);
      const queued = a.queue.list().map((change) => change.path);
      await away.leave();

      const run = await a.engine.sync();
      if (away.unreachable) {
        expect(run).toMatchObject({ state: 'error', error: FOLDER_UNAVAILABLE, messages: [FOLDER_UNAVAILABLE], pushed: 0 });
        for (const path of queued) expect(a.queue.has(path), `${action}: ${path} still queued`).toBe(true);
      } else if (gone !== '') {
        // What the listing could not see waits; the rest of the run goes on.
        expect(run.state).toBe('syncing');
        expect(a.queue.get(gone)?.kind).toBe('delete');
      }
      for (const path of entries) expect(a.engine.state.entries[path], `${path} still remembered`).toBeDefined();

      await away.back();
      for (let i = 0; i < 2; i++) expect(await a.engine.sync()).toMatchObject({ state: 'synced', pending: 0, pulled: 0 });
      if (gone !== '') {
        expect(await away.has(gone), `${gone} left the folder`).toBe(false);
        expect(await a.text(gone), `${gone} did not come back here`).toBeNull();
      }
      if (kept !== undefined) expect(await away.has(kept)).toBe(true);
      if (action === 'an edit') expect(decode(await away.folder.read('Папка/План.md'))).toBe('план, правка');
      await closeSyncFolder().catch(() => undefined);
    });
  });
});

describe('a remove the folder refuses', () => {
  it('fails that path: the deletion stays queued with its entry, the run says so, and the next run removes it', async () => {
    const folder = new MemoryVaultStorage();
    const a = testDevice(new LocalFolderBackend(folder), { files: NOTES });
    await a.engine.sync();
    await a.remove('Идеи.md');
    const remove = folder.remove.bind(folder);
    folder.remove = (path) => (path === 'Идеи.md' ? Promise.reject(new Error('Идеи.md: Permission denied (os error 13)')) : remove(path));
    const run = await a.engine.sync();
    expect(run).toMatchObject({ state: 'error', error: 'Не удалось синхронизировать · Повторить', pending: 1 });
    expect(a.queue.get('Идеи.md')?.kind).toBe('delete');
    expect(a.engine.state.entries['Идеи.md']).toBeDefined();
    expect(folder.files.has('Идеи.md')).toBe(true);
    // Still refused: it is not pulled back either.
    expect(await a.engine.sync()).toMatchObject({ state: 'error', pulled: 0 });
    expect(await a.text('Идеи.md')).toBeNull();

    folder.remove = remove;
    expect(await a.engine.sync()).toMatchObject({ state: 'synced', pending: 0, pulled: 0 });
    expect(folder.files.has('Идеи.md')).toBe(false);
    expect(await a.text('Идеи.md')).toBeNull();
  });
});

describe('a write whose answer was lost, of a note another device then moved', () => {
  it.each(['moved', 'trashed'])('is known as written: the note %s elsewhere does not come back under its old name', async (how) => {
    const folder = new MemoryVaultStorage();
    const inner = new LocalFolderBackend(folder);
    let loseAnswer = false;
    // The write lands, its answer does not (a timeout after the request went out).
    const lossy: SyncBackend = {
      id: inner.id,
      title: inner.title,
      origin: inner.origin,
      list: () => inner.list(),
      get: (path) => inner.get(path),
      put: async (path, data, ifMatch) => {
        const written = await inner.put(path, data, ifMatch);
        if (!loseAnswer) return written;
        loseAnswer = false;
        throw new SyncError('Сервер не отвечает · Повторить', 'unreachable');
      },
      remove: (path) => inner.remove(path),
    };
    const a = testDevice(lossy, { files: { 'Дела.md': 'дела', 'Список.md': 'список' } });
    const b = testDevice(new LocalFolderBackend(folder), { deviceName: 'phone' });
    await a.engine.sync();
    await a.save('Идеи.md', 'идеи');
    loseAnswer = true;
    await a.engine.sync();
    expect(await b.engine.sync()).toMatchObject({ pulled: 3 });
    if (how === 'moved') {
      await b.storage.rename('Идеи.md', 'Работа/Идеи.md');
      await b.queue.enqueue('Идеи.md', 'delete', 'Работа/Идеи.md');
      await b.queue.enqueue('Работа/Идеи.md', 'put');
    } else {
      await b.vault.trash('Идеи.md');
      await b.queue.enqueue('Идеи.md', 'delete');
    }
    await b.engine.sync();
    for (const device of [a, b, a, b]) await device.engine.sync();
    expect(folder.files.has('Идеи.md')).toBe(false);
    for (const device of [a, b]) expect(await device.text('Идеи.md')).toBeNull();
    if (how === 'moved') for (const device of [a, b]) expect(await device.text('Работа/Идеи.md')).toBe('идеи');
  });
});

describe('a listing taken before this device removed a path', () => {
  it('never brings the path back, while a listing taken after the removal may', async () => {
    const folder = new MemoryVaultStorage();
    const inner = new LocalFolderBackend(folder);
    // The listing of the next run is the one taken before the removal: the folder's listing crossed
    // the deletion, and another device's write put the same bytes back meanwhile.
    let older: Listing | null = null;
    let answerOlder = false;
    const crossing: SyncBackend = {
      id: inner.id,
      title: inner.title,
      origin: inner.origin,
      list: async () => {
        const listing = await inner.list();
        if (answerOlder && older !== null) return older;
        older = listing;
        return listing;
      },
      get: (path) => inner.get(path),
      put: (path, data, ifMatch) => inner.put(path, data, ifMatch),
      remove: (path) => inner.remove(path),
    };
    const a = testDevice(crossing, { files: NOTES });
    await a.engine.sync();
    await a.engine.sync();
    await a.vault.trash('Идеи.md');
    await a.queue.enqueue('Идеи.md', 'delete');
    expect(await a.engine.sync()).toMatchObject({ state: 'synced', pending: 0 });
    expect(folder.files.has('Идеи.md')).toBe(false);

    await folder.write('Идеи.md', utf8Encode('идеи'));
    answerOlder = true;
    expect(await a.engine.sync()).toMatchObject({ pulled: 0 });
    expect(await a.text('Идеи.md')).toBeNull();

    // A listing asked for after the removal shows a file written there since: it is new, and comes.
    answerOlder = false;
    expect(await a.engine.sync()).toMatchObject({ pulled: 1 });
    expect(await a.text('Идеи.md')).toBe('идеи');
  });
});
