// @vitest-environment node
import { ChangeQueue, SyncEngine } from '../../src/sync';
import { MemoryVaultStorage, utf8Encode, type VaultEntry, type VaultStat } from '../../src/vault';
import { ListingKeepingBackend, MemoryBackend } from './memory-backend';
import { TestVault, decode } from './helpers';

/**
 * A memory vault that notes every stat and read of a path outside the service folder, and every
 * listing of a folder. Like the desktop storage it answers listings from what it listed before
 * until a change made through it or `forgetListing` raises its change count: a file another program
 * changes (`files` set directly) shows once the listing is forgotten.
 */
class CountingStorage extends MemoryVaultStorage {
  readonly touched: string[] = [];
  lists = 0;
  private forgets = 0;
  private held: { count: number; folders: Map<string, VaultEntry[]> } | null = null;

  override get changeCount(): number {
    return super.changeCount + this.forgets;
  }

  forgetListing(): void {
    this.forgets++;
  }

  override async list(folder: string): Promise<VaultEntry[]> {
    this.lists++;
    if (this.held?.count !== this.changeCount) this.held = { count: this.changeCount, folders: new Map() };
    let entries = this.held.folders.get(folder);
    if (entries === undefined) this.held.folders.set(folder, (entries = await super.list(folder)));
    return entries.map((entry) => ({ ...entry }));
  }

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

const backends = [
  { target: 'a target listing afresh each run', make: (now: () => number) => new MemoryBackend({ now }) },
  { target: 'a target answering an unchanged listing again', make: (now: () => number) => new ListingKeepingBackend({ now }) },
];

/**
 * A vault synchronised with a target until its runs are no-ops (the last of them kept what it found
 * for the next), with its counters cleared.
 */
async function settled(make: (now: () => number) => MemoryBackend = backends[0].make) {
  let clock = 1_700_000_000_000;
  const now = () => (clock += 1000);
  const storage = new CountingStorage({ now, files: FILES });
  const backend = make(now);
  const queue = new ChangeQueue(storage, now);
  const engine = new SyncEngine(new TestVault(storage), backend, { deviceName: 'laptop', queue, now });
  await engine.sync();
  // The run after the upload finds the files unchanged and remembers their times; the one after
  // that writes nothing.
  await engine.sync();
  await engine.sync();
  storage.touched.length = 0;
  storage.lists = 0;
  return { storage, backend, engine, now };
}

/** A new engine over the vault and the target, from the state and queue files: the program started again. */
async function restarted(storage: MemoryVaultStorage, backend: MemoryBackend, now: () => number): Promise<SyncEngine> {
  const queue = new ChangeQueue(storage, now);
  await queue.load();
  return new SyncEngine(new TestVault(storage), backend, { deviceName: 'laptop', queue, now });
}

describe('a run where nothing changed', () => {
  it.each(backends)('over $target: reads, stats and lists no file, run after run', async ({ make }) => {
    const { storage, engine } = await settled(make);
    for (let i = 0; i < 2; i++) {
      const result = await engine.sync();
      expect(result).toMatchObject({ state: 'synced', pushed: 0, pulled: 0, merged: 0, conflicts: 0 });
      expect(storage.touched).toEqual([]);
      // What the last run found of the vault holds still: it is not listed again.
      expect(storage.lists).toBe(0);
    }
  });

  it('over a vault that keeps no change count: listed afresh each run, still without a stat or read', async () => {
    const { storage, engine } = await settled(backends[1].make);
    Object.defineProperty(storage, 'changeCount', { get: () => undefined });
    for (let i = 0; i < 2; i++) {
      storage.lists = 0;
      expect(await engine.sync()).toMatchObject({ state: 'synced', pushed: 0, pulled: 0 });
      expect(storage.touched).toEqual([]);
      expect(storage.lists).toBeGreaterThan(0);
    }
  });

  it('is told the same way by an engine that starts from the state file', async () => {
    const { storage, backend, now } = await settled();
    const fresh = await restarted(storage, backend, now);
    expect(await fresh.sync()).toMatchObject({ state: 'synced', pushed: 0, pulled: 0 });
    expect(storage.touched).toEqual([]);
  });

  it('gathers afresh after a service file was written, and every path stays quiet', async () => {
    const { storage, engine } = await settled(backends[1].make);
    await storage.write('.pernoka/other.json', utf8Encode('{}'));
    expect(await engine.sync()).toMatchObject({ state: 'synced', pushed: 0, pulled: 0 });
    expect(storage.lists).toBeGreaterThan(0);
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
      what: 'a note rewritten through the storage (nothing queued)',
      change: async ({ storage }) => storage.write('b.md', utf8Encode('Бета, переписано')),
      path: 'b.md',
      outcome: { pushed: 1, pulled: 0 },
      after: async ({ backend }) => expect(decode((await backend.get('b.md'))?.data)).toBe('Бета, переписано'),
    },
    {
      what: 'a file another program changed, seen once the listing is forgotten (the window came back)',
      change: async ({ storage, now }) => {
        storage.files.set('a.md', { data: utf8Encode('Альфа, изменено снаружи'), mtime: now() });
        storage.forgetListing();
      },
      path: 'a.md',
      outcome: { pushed: 1, pulled: 0 },
      after: async ({ backend }) => expect(decode((await backend.get('a.md'))?.data)).toBe('Альфа, изменено снаружи'),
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

  const engines = [
    { engine: 'the same engine', restart: false },
    { engine: 'an engine started again from the state file', restart: true },
  ];
  const runs = engines.flatMap(({ engine, restart }) => cases.map((c) => ({ ...c, engine, restart })));

  it.each(runs)('$what, next run by $engine: that path alone goes the long way', async ({ change, path, outcome, after, restart }) => {
    const setup = await settled(make);
    await change(setup);
    if (restart) setup.engine = await restarted(setup.storage, setup.backend, setup.now);
    setup.storage.touched.length = 0;
    const result = await setup.engine.sync();
    expect(result).toMatchObject({ state: 'synced', merged: 0, conflicts: 0, ...outcome });
    expect(setup.storage.touched.length).toBeGreaterThan(0);
    expect(setup.storage.touched.every((call) => call.endsWith(` ${path}`))).toBe(true);
    await after(setup);
    // Settled again: a file sent up at once (the time it had when read went with it), any other
    // after one more run.
    if ((outcome as { pushed?: number }).pushed !== 1) await setup.engine.sync();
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
