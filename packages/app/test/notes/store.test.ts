// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { NoteStore } from '../../src/notes';
import { MemoryVaultStorage, STORE_INDEX_PATH, readJson, type VaultStorage } from '../../src/vault';
import { Clock, T0, noteFiles, openVault, reopen } from './helpers';

/** Records the paths read from a storage. */
function recordReads(storage: MemoryVaultStorage): string[] {
  const reads: string[] = [];
  const read = storage.read.bind(storage);
  storage.read = async (path: string) => {
    reads.push(path);
    return read(path);
  };
  return reads;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 5));

describe('creating and writing notes', () => {
  it('names new notes after their titles, or the untitled text of the locale', async () => {
    const { store, storage } = await openVault();
    expect((await store.create()).path).toBe('Без названия.md');
    expect((await store.create()).path).toBe('Без названия 2.md');
    const titled = await store.create({ title: 'a/b' });
    expect(titled.path).toBe('a-b.md');
    expect(titled.body).toBe('# a/b\n\n');
    expect((await store.create({ title: 'CON', folder: 'Work' })).path).toBe('Work/CON заметка.md');
    expect((await store.create({ body: '# From body\n\ntext' })).path).toBe('From body.md');
    expect(storage.snapshot()['Без названия.md']).toBe('');

    const en = await NoteStore.open(new MemoryVaultStorage(), { locale: 'en' });
    const untitled = await en.create();
    expect(untitled.path).toBe('Untitled.md');
    expect(untitled.untitled).toBe(true);
  });

  it('never names a note after a file the index does not know yet', async () => {
    const { store, storage } = await openVault();
    storage.writeSync('Plan.md', utf8('written by another program'));
    expect((await store.create({ title: 'Plan' })).path).toBe('Plan 2.md');
    expect(storage.snapshot()['Plan.md']).toBe('written by another program');
    // Names of known notes differing only in letter case count as taken: they are one file on some file systems.
    expect((await store.create({ title: 'PLAN 2' })).path).toBe('PLAN 2 2.md');
    // An encrypted twin on disk takes the plain name too.
    storage.writeSync('Idea.md.enc', utf8('sealed elsewhere'));
    expect((await store.create({ title: 'Idea' })).path).toBe('Idea 2.md');
    // A free name and its twin are asked of the disk once, under the name's lock, not once per pass.
    const asked: string[] = [];
    const stat = storage.stat.bind(storage);
    storage.stat = async (path: string) => {
      asked.push(path);
      return stat(path);
    };
    expect((await store.create({ title: 'Fresh' })).path).toBe('Fresh.md');
    expect(asked.filter((path) => path === 'Fresh.md.enc')).toHaveLength(1);
  });

  it('stamps front matter: id, created and updated; an existing id is adopted', async () => {
    const { store, storage, clock } = await openVault();
    const record = await store.write('a.md', '---\ntitle: x\n---\n# A\n');
    expect(storage.snapshot()['a.md']).toBe(
      `---\ntitle: x\nid: ${record.id}\ncreated: 2026-01-05T09:30:00.000Z\nupdated: 2026-01-05T09:30:00.000Z\n---\n# A\n`,
    );
    expect(record.id).toBe(store.serviceMeta('a.md', 0).id);

    const adopted = await store.write('b.md', '---\nid: my-id\ncreated: 2025-12-31\n---\nbody');
    expect(adopted.id).toBe('my-id');
    expect(adopted.createdAt).toBe(Date.UTC(2025, 11, 31));

    clock.advance(60_000);
    const untouched = await store.write('a.md', storage.snapshot()['a.md'].replace('# A', '# A2'), { touch: false });
    expect(untouched.updatedAt).toBe(T0);
    expect(storage.snapshot()['a.md']).toContain('updated: 2026-01-05T09:30:00.000Z');

    const plain = await store.write('c.md', 'no front matter');
    expect(storage.snapshot()['c.md']).toBe('no front matter');
    expect(plain.updatedAt).toBe(clock.t);
  });

  it('serialises writes of one path, so the last call wins', async () => {
    const { store, storage } = await openVault({ 'a.md': 'v0' });
    const rename = storage.rename.bind(storage);
    let first = true;
    storage.rename = async (from: string, to: string) => {
      if (first && to === 'a.md') {
        first = false;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return rename(from, to);
    };
    const writes = [store.write('a.md', 'v1'), store.write('a.md', 'v2')];
    await Promise.all(writes);
    expect(storage.snapshot()['a.md']).toBe('v2');
    expect(store.metaOf('a.md')?.body).toBe('v2');
  });

  it('lets a save that arrives for a renamed note follow it instead of bringing the old file back', async () => {
    const { store, storage, clock } = await openVault({ 'old.md': '# Plan\n' });
    await store.write('old.md', '# Plan\n');
    clock.advance(2000);
    await store.flushRenames();
    await store.write('old.md', '# Plan\n\nnew words');
    expect(noteFiles(storage)).toEqual({ 'Plan.md': '# Plan\n\nnew words' });
    // A new note may take the old name again.
    await store.write('old.md', 'another note', { created: true });
    expect(noteFiles(storage)['old.md']).toBe('another note');
  });
});

describe('opening a vault', () => {
  it('opens an unchanged vault from the snapshot without reading a note; a note added outside is read alone', async () => {
    const { storage, clock } = await openVault({ 'a.md': '# A\n', 'Work/b.md': '# B\n#tag' });
    const reads = recordReads(storage);
    const store = await reopen(storage, clock);
    expect(reads.filter((path) => path.endsWith('.md'))).toEqual([]);
    expect(store.notes().map((note) => note.title).sort()).toEqual(['A', 'B']);
    expect(store.index.tagFrequencies()).toEqual([{ tag: 'tag', count: 1 }]);

    clock.advance(1000);
    storage.writeSync('c.md', utf8('# C\n'));
    const before = storage.snapshot()[STORE_INDEX_PATH];
    const rebuilt = await reopen(storage, clock);
    expect(rebuilt.notes()).toHaveLength(3);
    expect(reads.filter((path) => path.endsWith('.md')).sort()).toEqual(['c.md']);
    expect(storage.snapshot()[STORE_INDEX_PATH]).not.toBe(before);
  });

  it('stops the background indexing of a snapshot open when closed, and still searches afterwards', async () => {
    const { storage, clock } = await openVault({ 'a.md': '# A\nкоробка', 'b.md': '# B\nzygomorphic' });
    vi.useFakeTimers();
    try {
      const store = await reopen(storage, clock);
      expect(store.index.postingsPending).toBe(true);
      expect(vi.getTimerCount()).toBeGreaterThan(0);
      await store.close();
      expect(vi.getTimerCount()).toBe(0);
      expect(store.index.search({ text: 'zygomorphic', filters: {} }).map((hit) => hit.note.title)).toEqual(['B']);
    } finally {
      vi.useRealTimers();
    }
  });

  it('keeps pins, archive flags and creation times of notes without front matter across a stale snapshot', async () => {
    const { store, storage, clock } = await openVault({ 'a.md': 'plain a', 'b.md': 'plain b' }, { persistDelayMs: 0 });
    await store.setPinned('a.md', true, 3);
    await store.setArchived('b.md', true);
    await settle();
    const snapshot = (await readJson(storage, STORE_INDEX_PATH)) as { meta: Record<string, { pinned: boolean }> };
    expect(snapshot.meta['a.md'].pinned).toBe(true);

    clock.advance(5000);
    storage.writeSync('c.md', utf8('outside'));
    storage.writeSync('b.md', utf8('plain b, edited outside'));
    const next = await reopen(storage, clock);
    const a = next.metaOf('a.md')!;
    expect([a.pinned, a.pinOrder, a.createdAt]).toEqual([true, 3, T0]);
    const b = next.metaOf('b.md')!;
    expect([b.archived, b.createdAt, b.updatedAt]).toEqual([true, T0, clock.t]);
  });

  it('writes a changed snapshot when the vault is closed', async () => {
    const { store, storage, clock } = await openVault({ 'a.md': 'plain' }, { persistDelayMs: 60_000 });
    await store.setPinned('a.md', true);
    await store.close();
    clock.advance(1000);
    storage.writeSync('z.md', utf8('stale now'));
    expect((await reopen(storage, clock)).metaOf('a.md')?.pinned).toBe(true);
  });

  it('gives each of two files with one front matter id its own id, the first in path order keeping it', async () => {
    const text = '---\nid: same\n---\n# Copy\n';
    const { store, storage, clock } = await openVault({ 'b.md': text, 'c.md': text });
    const ids = () => Object.fromEntries(store.notes().map((note) => [note.path, note.id]));
    expect(ids()['b.md']).toBe('same');
    expect(ids()['c.md']).not.toBe('same');
    expect(store.notes()).toHaveLength(2);

    storage.writeSync('a.md', utf8(text));
    await store.refresh('a.md');
    expect(ids()['a.md']).toBe('same');
    expect(new Set(Object.values(ids())).size).toBe(3);
    const after = ids();
    clock.advance(1000);
    storage.writeSync('d.md', utf8('other'));
    const rebuilt = await reopen(storage, clock);
    const again = Object.fromEntries(rebuilt.notes().map((note) => [note.path, note.id]));
    expect(again['a.md']).toBe(after['a.md']);
    expect(again['b.md']).toBe(after['b.md']);
  });

  it('gives a note it writes an id of its own when its front matter repeats another note\'s', async () => {
    const { store, storage } = await openVault({ 'Plan.md': '---\nid: plan-id\n---\n# Plan\n' });
    const copy = await store.create({ title: 'Plan', body: storage.snapshot()['Plan.md'] });
    expect(copy.path).toBe('Plan 2.md');
    expect(copy.id).not.toBe('plan-id');
    expect(storage.snapshot()['Plan 2.md']).toContain(`id: ${copy.id}\n`);
    expect(store.metaOf('Plan.md')?.id).toBe('plan-id');
  });

  it('lists an encrypted note by its stem, without contents', async () => {
    const { store } = await openVault({ 'secret.md.enc': new Uint8Array([1, 2, 3]) });
    expect(store.notes()).toMatchObject([{ path: 'secret.md.enc', title: 'secret', snippet: '', encrypted: true, body: '' }]);
  });

  it('shows the last snapshot when the root cannot be listed', async () => {
    const { storage, clock } = await openVault({ 'a.md': '# A\n' });
    const broken: VaultStorage = Object.assign(Object.create(storage) as MemoryVaultStorage, {
      list: async (folder: string) => {
        if (folder === '') throw new Error('нет доступа');
        return storage.list(folder);
      },
    });
    const store = await NoteStore.open(broken, { now: clock.now });
    expect(store.unreadable).toBe(true);
    expect(store.accessError).toBe('нет доступа');
    expect(store.notes().map((note) => note.title)).toEqual(['A']);
    expect(store.listTrash()).toEqual([]);
  });

  it('removes stale temporary files but never a rename work folder', async () => {
    const clock = new Clock(T0 - 3_600_000);
    const storage = new MemoryVaultStorage({ now: clock.now, files: { 'a.md': 'a', '.pernoka/tmp/1a2b-3.tmp': 'old' } });
    storage.writeSync('.pernoka/tmp/rename-abc/0.prev', utf8('keep'));
    clock.t = T0;
    storage.writeSync('.pernoka/tmp/9f-1.tmp', utf8('fresh'));
    await reopen(storage, clock);
    expect(storage.paths().filter((path) => path.startsWith('.pernoka/tmp/'))).toEqual([
      '.pernoka/tmp/9f-1.tmp',
      '.pernoka/tmp/rename-abc/0.prev',
    ]);
  });
});

describe('metadata and events', () => {
  it('pins and archives in the front matter when there is one, else in the service record', async () => {
    const { store, storage } = await openVault({ 'fm.md': '---\nid: x\n---\n# F\n', 'plain.md': '# P\n' });
    expect((await store.setPinned('fm.md', true))?.pinned).toBe(true);
    expect(storage.snapshot()['fm.md']).toBe('---\nid: x\npinned: true\n---\n# F\n');
    expect((await store.setPinned('plain.md', true, 2))).toMatchObject({ pinned: true, pinOrder: 2 });
    expect(storage.snapshot()['plain.md']).toBe('# P\n');

    const undo = await store.archiveWithUndo('plain.md');
    expect([undo.message, undo.actionLabel]).toEqual(['Заметка в архиве', 'Отменить']);
    expect(store.metaOf('plain.md')?.archived).toBe(true);
    await undo.onAction();
    expect(store.metaOf('plain.md')?.archived).toBe(false);
    expect(await store.setPinned('missing.md', true)).toBeNull();
  });

  it('tells listeners which paths changed, and refresh follows the file on disk', async () => {
    const { store, storage } = await openVault({ 'a.md': '# A\n' });
    const seen: string[][] = [];
    const stop = store.onChange((paths) => seen.push(paths));
    await store.write('b.md', '# B\n');
    storage.writeSync('a.md', utf8('# A changed\n'));
    expect((await store.refresh('a.md'))?.title).toBe('A changed');
    await storage.remove('a.md');
    expect(await store.refresh('a.md')).toBeNull();
    expect(store.metaOf('a.md')).toBeUndefined();
    expect(store.exists('a.md')).toBe(false);
    stop();
    await store.write('c.md', 'x');
    expect(seen).toEqual([['b.md'], ['a.md'], ['a.md']]);
  });
});

function utf8(text: string): Uint8Array {
  return new TextEncoder().encode(text);
}
