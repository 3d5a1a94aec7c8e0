// @vitest-environment node
import { ChangeQueue, SyncEngine } from '../../src/sync';
import { MemoryVaultStorage, utf8Encode, type VaultStat } from '../../src/vault';
import type { Listing } from '../../src/sync';
import { MemoryBackend } from './memory-backend';
import { TestVault, decode } from './helpers';

/** A memory vault that notes every stat and read of a path outside the service folder. */
class CountingStorage extends MemoryVaultStorage {
  readonly touched: string[] = [];

  override async stat(path: string): Promise<VaultStat | null> {
    if (!path.startsWith('.pernoka/')) this.touched.push(`stat ${path}`);
    return super.stat(path);
  }

  override async read(path: string): Promise<Uint8Array | null> {
    if (!path.startsWith('.pernoka/')) this.touched.push(`read ${path}`);
    return super.read(path);
  }
}

const FILES = { 'a.md': 'Альфа', 'b.md': 'Бета', 'Папка/c.md': 'Гамма', 'Images/p.png': 'png' };

/**
 * A target that answers the very same listing again while its entries are unchanged, as the WebDAV
 * backend does when its listing worker finds the server's listing unchanged.
 */
class ListingKeepingBackend extends MemoryBackend {
  private kept: { key: string; listing: Listing } | null = null;

  override async list(): Promise<Listing> {
    const listing = await super.list();
    const key = JSON.stringify(listing);
    if (this.kept?.key !== key) this.kept = { key, listing };
    return this.kept.listing;
  }
}

const backends = [
  { target: 'a target listing afresh each run', make: (now: () => number) => new MemoryBackend({ now }) },
  { target: 'a target answering an unchanged listing again', make: (now: () => number) => new ListingKeepingBackend({ now }) },
];

/** A vault synchronised with a target until its runs are no-ops, with its counters cleared. */
async function settled(make: (now: () => number) => MemoryBackend = backends[0].make) {
  let clock = 1_700_000_000_000;
  const now = () => (clock += 1000);
  const storage = new CountingStorage({ now, files: FILES });
  const backend = make(now);
  const queue = new ChangeQueue(storage, now);
  const engine = new SyncEngine(new TestVault(storage), backend, { deviceName: 'laptop', queue, now });
  await engine.sync();
  // The run after the upload finds the files unchanged and remembers their times.
  await engine.sync();
  storage.touched.length = 0;
  return { storage, backend, engine, now };
}

describe('a run where nothing changed', () => {
  it('reads and stats no file, and stays a no-op run after run', async () => {
    const { storage, engine } = await settled();
    for (let i = 0; i < 2; i++) {
      const result = await engine.sync();
      expect(result).toMatchObject({ state: 'synced', pushed: 0, pulled: 0, merged: 0, conflicts: 0 });
      expect(storage.touched).toEqual([]);
    }
  });

  it('is told the same way by an engine that starts from the state file', async () => {
    const { storage, backend } = await settled();
    const fresh = new SyncEngine(new TestVault(storage), backend, { deviceName: 'laptop', queue: new ChangeQueue(storage) });
    expect(await fresh.sync()).toMatchObject({ state: 'synced', pushed: 0, pulled: 0 });
    expect(storage.touched).toEqual([]);
  });
});

describe.each(backends)('a run where one side of one path changed, over $target', ({ make }) => {
  type Setup = Awaited<ReturnType<typeof settled>>;
  const cases: { what: string; change: (s: Setup) => Promise<void>; path: string; outcome: object; after: (s: Setup) => Promise<void> }[] = [
    {
      what: 'the target holds a new version (a new etag)',
      change: async ({ backend }) => void (await backend.put('b.md', utf8Encode('Бета с другого устройства'))),
      path: 'b.md',
      outcome: { pulled: 1, pushed: 0 },
      after: async ({ storage }) => expect(decode(await storage.read('b.md'))).toBe('Бета с другого устройства'),
    },
    {
      what: 'the local file has another size',
      change: async ({ storage }) => storage.writeSync('Папка/c.md', utf8Encode('Гамма, дописано здесь')),
      path: 'Папка/c.md',
      outcome: { pushed: 1, pulled: 0 },
      after: async ({ backend }) => expect(decode((await backend.get('Папка/c.md'))?.data)).toBe('Гамма, дописано здесь'),
    },
    {
      what: 'the local file has another time and other bytes of the same size',
      change: async ({ storage }) => storage.writeSync('a.md', utf8Encode('Омега')),
      path: 'a.md',
      outcome: { pushed: 1, pulled: 0 },
      after: async ({ backend }) => expect(decode((await backend.get('a.md'))?.data)).toBe('Омега'),
    },
    {
      what: 'the local file has another time and the same bytes',
      change: async ({ storage }) => storage.writeSync('Images/p.png', utf8Encode('png')),
      path: 'Images/p.png',
      outcome: { pushed: 0, pulled: 0 },
      after: async () => undefined,
    },
    {
      what: 'a note is only here (written by another program, nothing queued)',
      change: async ({ storage }) => storage.writeSync('новая.md', utf8Encode('Новая')),
      path: 'новая.md',
      outcome: { pushed: 1, pulled: 0 },
      after: async ({ backend }) => expect(decode((await backend.get('новая.md'))?.data)).toBe('Новая'),
    },
    {
      what: 'a note saved through the store (written and queued)',
      change: async ({ storage, engine }) => {
        await storage.write('b.md', utf8Encode('Бета, сохранено'));
        await engine.queue.enqueue('b.md', 'put');
      },
      path: 'b.md',
      outcome: { pushed: 1, pulled: 0, pending: 0 },
      after: async ({ backend }) => expect(decode((await backend.get('b.md'))?.data)).toBe('Бета, сохранено'),
    },
    {
      what: 'a note removed on the target',
      change: async ({ backend }) => backend.remove('a.md'),
      path: 'a.md',
      outcome: { pushed: 0, pulled: 0, removed: 1 },
      after: async ({ storage, backend }) => {
        expect(storage.files.has('a.md')).toBe(false);
        expect(await backend.get('a.md')).toBeNull();
      },
    },
    {
      what: 'a note is only on the target',
      change: async ({ backend }) => void (await backend.put('оттуда.md', utf8Encode('Оттуда'))),
      path: 'оттуда.md',
      outcome: { pulled: 1, pushed: 0 },
      after: async ({ storage }) => expect(decode(await storage.read('оттуда.md'))).toBe('Оттуда'),
    },
  ];

  it.each(cases)('$what: that path alone goes the long way', async ({ change, path, outcome, after }) => {
    const setup = await settled(make);
    await change(setup);
    setup.storage.touched.length = 0;
    const result = await setup.engine.sync();
    expect(result).toMatchObject({ state: 'synced', merged: 0, conflicts: 0, ...outcome });
    expect(setup.storage.touched.length).toBeGreaterThan(0);
    expect(setup.storage.touched.every((call) => call.endsWith(` ${path}`))).toBe(true);
    await after(setup);
    // Settled again: the next run is quiet.
    await setup.engine.sync();
    setup.storage.touched.length = 0;
    expect(await setup.engine.sync()).toMatchObject({ pushed: 0, pulled: 0 });
    expect(setup.storage.touched).toEqual([]);
  });

  it('a queued change goes the long way (and up again) though the stat and the etag are as remembered', async () => {
    const { storage, engine } = await settled(make);
    await engine.queue.enqueue('a.md', 'put');
    const result = await engine.sync();
    expect(result).toMatchObject({ state: 'synced', pushed: 1, pulled: 0, pending: 0 });
    expect(storage.touched).toEqual(['read a.md']);
  });
});
