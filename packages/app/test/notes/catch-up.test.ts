/**
 * Catching up with the disk (a stale snapshot at open, the rescan when the window comes back) reads
 * only the notes whose time changed, and must leave the store exactly as a full rebuild over the same
 * files does: records, service metadata, times and the index.
 */
import { NoteStore } from '../../src/notes';
import { SearchIndex } from '../../src/search';
import { MemoryVaultStorage, STORE_INDEX_PATH, utf8Encode } from '../../src/vault';
import { Clock } from './helpers';
import { seededRandom } from '../seeded-random';

/** A small deterministic random source. */
function randomFrom(seed: number) {
  const next = seededRandom(seed);
  return {
    int: (n: number) => Math.floor(next() * n),
    pick: <T,>(items: readonly T[]): T => items[Math.floor(next() * items.length)],
    chance: (p: number) => next() < p,
  };
}
type Random = ReturnType<typeof randomFrom>;

const FOLDERS = ['', 'Работа', 'Работа/Планы', 'Дом'];
const SHARED_IDS = ['общий-1', 'общий-2'];

function noteText(random: Random, n: number): string {
  const words = `слово${random.int(5)} word${random.int(5)} #тег${random.int(3)}`;
  const link = random.chance(0.4) ? ` [[Заметка ${random.int(12)}]] [x](Заметка ${random.int(12)}.md)` : '';
  const body = random.chance(0.1) ? '' : `# Заметка ${n}\n\n${words}${link}\n`;
  if (!random.chance(0.35)) return body;
  const id = random.chance(0.6) ? random.pick(SHARED_IDS) : `свой-${n}`;
  // Mostly the form this system writes; some with CRLF line ends or a byte-order mark.
  const form = random.pick(['\n', '\n', '\n', '\r\n', 'bom']);
  const nl = form === 'bom' ? '\n' : form;
  return `${form === 'bom' ? '\ufeff' : ''}---${nl}id: ${id}${nl}${random.chance(0.3) ? `pinned: true${nl}` : ''}---${nl}${body}`;
}

function notePath(random: Random, n: number): string {
  const folder = random.pick(FOLDERS);
  const name = random.chance(0.1) ? `Без названия ${n}` : `n${n}`;
  const extension = random.chance(0.08) ? '.md.enc' : '.md';
  return folder === '' ? `${name}${extension}` : `${folder}/${name}${extension}`;
}

function writeNote(storage: MemoryVaultStorage, random: Random, path: string, n: number): void {
  storage.writeSync(path, path.endsWith('.enc') ? Uint8Array.from([1, 2, 3, n & 255]) : utf8Encode(noteText(random, n)));
}

function notePaths(storage: MemoryVaultStorage): string[] {
  return storage.paths().filter((path) => !path.startsWith('.pernoka/') && /\.md(\.enc)?$/.test(path));
}

/** A vault of notes with a snapshot, pins and archive flags in the service metadata. */
async function seededVault(seed: number) {
  const random = randomFrom(seed);
  const clock = new Clock();
  const storage = new MemoryVaultStorage({ now: clock.now });
  for (let n = 0; n < 24; n++) writeNote(storage, random, notePath(random, n), n);
  const store = await NoteStore.open(storage, { now: clock.now });
  for (const note of store.notes()) {
    if (random.chance(0.2)) await store.setPinned(note.path, true, random.int(9));
    if (random.chance(0.15)) await store.setArchived(note.path, true);
  }
  await store.persist();
  return { random, clock, storage };
}

/** Changes other programs make: edits, new notes (in new folders too), removals, times touched only. */
function changeOutside(storage: MemoryVaultStorage, random: Random, clock: Clock, rounds: number, from = 100): void {
  for (let i = 0; i < rounds; i++) {
    clock.advance(1000);
    const paths = notePaths(storage);
    const kind = random.int(4);
    if (kind === 0 && paths.length > 0) writeNote(storage, random, random.pick(paths), from + i);
    else if (kind === 1) writeNote(storage, random, random.chance(0.3) ? `Новая/n${from + i}.md` : notePath(random, from + i), from + i);
    else if (kind === 2 && paths.length > 0) void storage.remove(random.pick(paths));
    else if (paths.length > 0) {
      const path = random.pick(paths);
      storage.writeSync(path, storage.files.get(path)!.data);
    }
  }
}

/** Everything a rebuild decides, in an order that does not depend on how the index was filled. */
function stateOf(store: NoteStore) {
  const byPath = <T,>(entries: [string, T][]) => entries.sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  const notes = [...store.notes()].sort((a, b) => (a.path < b.path ? -1 : 1));
  const fresh = new SearchIndex();
  fresh.rebuild(notes);
  const queryIds = (index: SearchIndex) =>
    ['слово1', 'word2', 'тег0', 'заметка'].map((text) => index.search({ text, filters: {} }).map((hit) => hit.note.id).sort());
  return {
    notes,
    meta: byPath([...store.meta]),
    mtimes: byPath(Object.entries(store.mtimes.toObject())),
    tags: store.index.tagFrequencies(),
    backlinks: notes.map((note) => store.index.backlinks(note.id).map((other) => other.id).sort()),
    searches: queryIds(store.index),
    // The index fed with what the store's summaries found answers as one that derived it all itself.
    freshSearches: queryIds(fresh),
    freshBacklinks: notes.map((note) => fresh.backlinks(note.id).map((other) => other.id).sort()),
  };
}

/** A copy of the storage whose snapshot the index refuses: its open takes the full rebuild's road. */
function withRefusedIndex(storage: MemoryVaultStorage): MemoryVaultStorage {
  const copy = storage.clone();
  const snapshot = JSON.parse(copy.snapshot()[STORE_INDEX_PATH]) as Record<string, unknown>;
  copy.writeSync(STORE_INDEX_PATH, utf8Encode(JSON.stringify({ ...snapshot, index: null })));
  return copy;
}

function countReads(storage: MemoryVaultStorage): string[] {
  const reads: string[] = [];
  const read = storage.read.bind(storage);
  storage.read = (path: string) => {
    reads.push(path);
    return read(path);
  };
  return reads;
}

describe('catching up with notes changed outside the application', () => {
  it.each(Array.from({ length: 12 }, (_, i) => [i + 1]))('a stale snapshot opens as a full rebuild does (seed %i)', async (seed) => {
    const { random, clock, storage } = await seededVault(seed);
    changeOutside(storage, random, clock, 1 + random.int(6));
    const full = await NoteStore.open(withRefusedIndex(storage), { now: clock.now });
    const caughtUpStorage = storage.clone();
    const reads = countReads(caughtUpStorage);
    const caughtUp = await NoteStore.open(caughtUpStorage, { now: clock.now });
    expect(stateOf(caughtUp)).toEqual(stateOf(full));
    expect(stateOf(full).freshSearches).toEqual(stateOf(full).searches);
    expect(stateOf(full).freshBacklinks).toEqual(stateOf(full).backlinks);
    // Only changed notes were read, and the new snapshot opens the same vault without reading any.
    expect(reads.filter((path) => path.endsWith('.md')).length).toBeLessThan(notePaths(storage).length);
    const again = countReads(caughtUpStorage);
    expect(stateOf(await NoteStore.open(caughtUpStorage, { now: clock.now }))).toEqual(stateOf(full));
    expect(again.filter((path) => /\.md$/.test(path))).toEqual([]);
  });

  it.each(Array.from({ length: 8 }, (_, i) => [i + 40]))('the rescan of an open store ends as its full rebuild (seed %i)', async (seed) => {
    const { random, clock, storage } = await seededVault(seed);
    const mirror = storage.clone();
    const rescanned = await NoteStore.open(storage, { now: clock.now });
    const rebuilt = await NoteStore.open(mirror, { now: clock.now });
    const rounds = 1 + random.int(6);
    const state = random.int(1 << 30);
    changeOutside(storage, randomFrom(state), clock, rounds);
    clock.advance(-1000 * rounds);
    changeOutside(mirror, randomFrom(state), clock, rounds);
    const changed = await rescanned.rescan();
    await rebuilt.rebuild();
    expect(stateOf(rescanned)).toEqual(stateOf(rebuilt));
    expect(changed).toBe(true);
    expect(await rescanned.rescan()).toBe(false);
  });

  it.each([
    ['the usual front matter', '---\nid: один\n---\n# B\n'],
    ['CRLF line ends', '---\r\nid: один\r\n---\r\n# B\r\n'],
    ['a quoted id and a list after it', '---\nid: "один"\ntags:\n  - x\n---\n# B\n'],
  ])('a note that lost a shared front matter id takes it back once the holder is gone: %s', async (_name, text) => {
    const clock = new Clock();
    const storage = new MemoryVaultStorage({
      now: clock.now,
      files: { 'a.md': '---\nid: один\n---\n# A\n', 'b.md': text },
    });
    const first = await NoteStore.open(storage, { now: clock.now });
    expect(first.metaOf('b.md')?.id).not.toBe('один');
    await storage.remove('a.md');
    const reads = countReads(storage);
    const store = await NoteStore.open(storage, { now: clock.now });
    expect(store.notes().map((note) => [note.path, note.id])).toEqual([['b.md', 'один']]);
    expect(reads.filter((path) => path.endsWith('.md'))).toEqual([]);
  });
});
