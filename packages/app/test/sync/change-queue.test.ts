import { describe, expect, it } from 'vitest';
import { ChangeQueue, emptySyncState, loadSyncState, saveSyncState } from '../../src/sync';
import { MemoryVaultStorage, SYNC_QUEUE_PATH, SYNC_STATE_PATH } from '../../src/vault';

function queueOver(files: Record<string, string> = {}) {
  let t = 1000;
  const storage = new MemoryVaultStorage({ files });
  const queue = new ChangeQueue(storage, () => t);
  return { storage, queue, tick: (ms = 1) => (t += ms), file: () => JSON.parse(storage.snapshot()[SYNC_QUEUE_PATH]) };
}

describe('change queue', () => {
  it.each([
    ['put', 'delete'],
    ['delete', 'put'],
  ] as const)('keeps one change of a path: %s then %s leaves the later', async (first, second) => {
    const { queue, tick, file } = queueOver();
    await queue.enqueue('a.md', first);
    tick(5);
    await queue.enqueue('a.md', second);
    expect(queue.list()).toEqual([{ path: 'a.md', kind: second, at: 1005 }]);
    expect(file()).toEqual({ version: 1, changes: [{ path: 'a.md', kind: second, at: 1005 }] });
  });

  it('stores paths in normal form and lists changes oldest first', async () => {
    const { queue, tick } = queueOver();
    await queue.enqueue('b.md');
    tick();
    await queue.enqueue('a\\b//./c.md', 'delete');
    await queue.enqueue('b.md');
    expect(queue.has('a/b/c.md')).toBe(true);
    expect(queue.list().map((change) => change.path)).toEqual(['a/b/c.md', 'b.md']);
    expect(queue.size).toBe(2);
  });

  it('keeps the new path of a deletion that moved a note, in normal form, across a reload; a put carries none', async () => {
    const { storage, queue, file } = queueOver();
    await queue.enqueue('План.md', 'delete', 'Работа//План.md');
    await queue.enqueue('Идеи.md', 'put', 'elsewhere.md');
    expect(file().changes).toEqual([
      { path: 'План.md', kind: 'delete', at: 1000, to: 'Работа/План.md' },
      { path: 'Идеи.md', kind: 'put', at: 1000 },
    ]);
    const again = new ChangeQueue(storage);
    await again.load();
    expect(again.get('План.md')).toEqual({ path: 'План.md', kind: 'delete', at: 1000, to: 'Работа/План.md' });
    expect(again.get('Идеи.md')).toEqual({ path: 'Идеи.md', kind: 'put', at: 1000 });
  });

  it('writes nothing for `done` of a path without a change', async () => {
    const { storage, queue } = queueOver();
    await queue.done('nothing.md');
    expect(storage.stats.writes).toBe(0);
    await queue.enqueue('a.md');
    const writes = storage.stats.writes;
    await queue.done('a.md');
    expect(storage.stats.writes).toBeGreaterThan(writes);
    expect(queue.size).toBe(0);
  });

  it.each([
    ['another version', { version: 2, changes: [{ path: 'a.md', kind: 'put', at: 1 }] }, []],
    ['changes that are no list', { version: 1, changes: { path: 'a.md' } }, []],
    ['no JSON at all', 'not json', []],
    [
      'an element without a text path',
      { version: 1, changes: [{ path: 7 }, { kind: 'put' }, { path: 'x/./y.md', kind: 'delete', at: 3 }, { path: 'x/y.md', kind: 'put', at: 4 }] },
      [{ path: 'x/y.md', kind: 'put', at: 4 }],
    ],
  ])('loads %s as what it can use', async (_case, content, expected) => {
    const { queue } = queueOver({ [SYNC_QUEUE_PATH]: typeof content === 'string' ? content : JSON.stringify(content) });
    await queue.load();
    expect(queue.list()).toEqual(expected);
  });

  it('writes a burst of ten changes made during a running write in exactly one more write', async () => {
    const { storage, queue, file } = queueOver();
    const write = storage.write.bind(storage);
    let release!: () => void;
    const blocked = new Promise<void>((resolve) => {
      release = resolve;
    });
    let queueWrites = 0;
    storage.write = async (path, data) => {
      if (path.startsWith('.pernoka/tmp/')) {
        queueWrites++;
        if (queueWrites === 1) await blocked;
      }
      return write(path, data);
    };
    const first = queue.enqueue('first.md');
    await new Promise((resolve) => setTimeout(resolve, 0));
    const burst = Array.from({ length: 10 }, (_, i) => queue.enqueue(`n${i}.md`));
    release();
    await Promise.all([first, ...burst]);
    expect(queueWrites).toBe(2);
    expect(file().changes).toHaveLength(11);
  });

  it('rejects the promise of a failed write and still runs later ones', async () => {
    const { storage, queue, file } = queueOver();
    storage.failWriteOnce = 0;
    await expect(queue.enqueue('a.md')).rejects.toThrow();
    await queue.enqueue('b.md');
    expect(file().changes.map((change: { path: string }) => change.path)).toEqual(['a.md', 'b.md']);
  });
});

describe('change queue: a put of a path whose put the file holds', () => {
  /** Counts the queue file's writes (each goes through a temporary file first, unless the storage writes atomically). */
  function queueWrites(storage: MemoryVaultStorage): () => number {
    const write = storage.write.bind(storage);
    let writes = 0;
    storage.write = async (path, data) => {
      if (path.startsWith('.pernoka/tmp/') || path === SYNC_QUEUE_PATH) writes++;
      return write(path, data);
    };
    return () => writes;
  }

  it('writes nothing: the file still names the path after a crash, and the next write carries the newer time', async () => {
    const { storage, queue, tick, file } = queueOver();
    const writes = queueWrites(storage);
    await queue.enqueue('a.md');
    tick(5);
    await queue.enqueue('a.md');
    expect(writes()).toBe(1);
    expect(queue.get('a.md')).toEqual({ path: 'a.md', kind: 'put', at: 1005 });
    const reloaded = new ChangeQueue(storage, () => 0);
    await reloaded.load();
    expect(reloaded.list()).toEqual([{ path: 'a.md', kind: 'put', at: 1000 }]);
    await queue.enqueue('b.md');
    expect(writes()).toBe(2);
    expect(file().changes).toEqual([
      { path: 'a.md', kind: 'put', at: 1005 },
      { path: 'b.md', kind: 'put', at: 1005 },
    ]);
  });

  it.each<[string, (queue: ChangeQueue, storage: MemoryVaultStorage) => Promise<unknown>]>([
    ['the path has no change yet', async () => undefined],
    ['its change is a delete', (queue) => queue.enqueue('a.md', 'delete')],
    ['its put was taken out by the sync', async (queue) => {
      await queue.enqueue('a.md');
      await queue.done('a.md');
    }],
    ['the last write failed', async (queue, storage) => {
      await queue.enqueue('a.md');
      storage.failWriteOnce = 0;
      await queue.enqueue('b.md').catch(() => undefined);
    }],
  ])('writes the file when %s', async (_, before) => {
    const { storage, queue, tick, file } = queueOver();
    await before(queue, storage);
    const writes = queueWrites(storage);
    tick(5);
    await queue.enqueue('a.md');
    expect(writes()).toBe(1);
    expect(file().changes).toContainEqual({ path: 'a.md', kind: 'put', at: 1005 });
  });

  it('takes a put found in the file it loaded as written, and shares a write under way', async () => {
    const { storage, queue, tick, file } = queueOver({
      [SYNC_QUEUE_PATH]: JSON.stringify({ version: 1, changes: [{ path: 'a.md', kind: 'put', at: 1 }] }),
    });
    await queue.load();
    const write = storage.write.bind(storage);
    let release!: () => void;
    const blocked = new Promise<void>((resolve) => {
      release = resolve;
    });
    let writes = 0;
    storage.write = async (path, data) => {
      if (path.startsWith('.pernoka/tmp/') || path === SYNC_QUEUE_PATH) {
        writes++;
        if (writes === 1) await blocked;
      }
      return write(path, data);
    };
    await queue.enqueue('a.md');
    expect(writes).toBe(0);
    const other = queue.enqueue('b.md');
    await new Promise((resolve) => setTimeout(resolve, 0));
    // A write is under way: what it serialised may be all the file holds, so the put waits for the next.
    tick(5);
    const again = queue.enqueue('a.md');
    release();
    await Promise.all([other, again]);
    expect(writes).toBe(2);
    expect(file().changes).toContainEqual({ path: 'a.md', kind: 'put', at: 1005 });
  });
});

describe('sync state file', () => {
  it.each([
    ['version 1', { version: 1, remotes: { 'local:x': { lastSyncAt: 1, entries: {} } } }],
    ['no remotes', { version: 2 }],
    ['remotes that are a list', { version: 2, remotes: [] }],
  ])('ignores a file with %s as a whole', async (_case, content) => {
    const storage = new MemoryVaultStorage({ files: { [SYNC_STATE_PATH]: JSON.stringify(content) } });
    expect(await loadSyncState(storage)).toEqual(emptySyncState());
  });

  it('writes its own backend and every other backend back as read', async () => {
    const other = { lastSyncAt: 5, entries: { 'a.md': { etag: '"1"', baseHash: 7, syncedAt: 5, base: 'a' } } };
    const storage = new MemoryVaultStorage({
      files: { [SYNC_STATE_PATH]: JSON.stringify({ version: 2, remotes: { 'webdav:https://dav.example': other } }) },
    });
    const read = await loadSyncState(storage);
    const own = { lastSyncAt: 9, entries: { 'b.md': { etag: 'e', baseHash: 1, syncedAt: 9, size: 3 } } };
    await saveSyncState(storage, read, 'local:Папка', own);
    expect(JSON.parse(storage.snapshot()[SYNC_STATE_PATH])).toEqual({
      version: 2,
      remotes: { 'webdav:https://dav.example': other, 'local:Папка': own },
    });
  });
});
