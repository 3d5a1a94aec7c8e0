// @vitest-environment node
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { NoteRecord } from '../../src/model';
import { SearchIndex, parseQuery, type SearchSnapshot } from '../../src/search';
import { encryptedRecord, record } from './fixtures';

const NOW = Date.UTC(2025, 4, 15, 12);
const DAY = 86_400_000;
const WORDS = ['проект', 'проекта', 'ёлка', 'елки', 'сроки', 'задача', 'plan', 'planet', 'fox', 'brown', 'итоги', 'квартал', 'молоко', 'shared'];

/** A small vault: a few hand-written notes and enough generated ones that postings are made in several steps. */
function fixture(): NoteRecord[] {
  const notes = [
    record('Работа/План.md', '# План проекта\n\nПроект: сроки и задачи. Проектирование, проект.\n\n- [ ] позвонить #работа/срочно', {
      updatedAt: NOW - 2 * DAY,
    }),
    record('Работа/Отчёт.md', '# Отчёт\n\nЁлки и палки. Итоги квартала.\n\n#работа', { updatedAt: NOW - 10 * DAY }),
    record('Дом/Покупки.md', '# Покупки\n\nМолоко, хлеб, ёлочные игрушки. ![фото](Images/a.png) [[План]]', { updatedAt: NOW }),
    record('inbox.md', 'A quick brown fox 🦊 jumps. See [plan](Работа/План.md) #работатут', { updatedAt: NOW - DAY }),
    encryptedRecord('Секреты/Проект икс.md.enc', { updatedAt: NOW }),
  ];
  for (let n = 0; n < 40; n++) {
    const words = Array.from({ length: 6 }, (_, i) => WORDS[(n * 7 + i * 3) % WORDS.length]).join(' ');
    // Equal times on purpose: ties are ordered by the index itself, which must not change either.
    // Links of notes with equal times, so that the order of backlinks among ties is seen too.
    const link = n % 4 === 0 ? ` [[Note ${n % 5}]] [[План]]` : '';
    notes.push(record(`Gen/n${n}.md`, `# Note ${n % 5}\n\n${words} #g${n % 3}${link}`, { updatedAt: NOW - (n % 4) * DAY }));
  }
  return notes;
}

const QUERIES = [
  '',
  'проект',
  'ЁЛ',
  'елк',
  'итоги квартал',
  'pla',
  'plan fox',
  'note',
  'shared -fox',
  'проект -сроки',
  '"brown fox"',
  '"own fox"',
  '"проект сроки"',
  'tag:работа',
  'тег:g1 shared',
  'folder:Gen pla',
  'до:вчера задач',
  'после:сегодня',
  'has:image',
  'икс',
  'missing',
];

/** Everything a caller can see of the index. */
function observe(index: SearchIndex) {
  return {
    queries: QUERIES.map((text) =>
      index.search(parseQuery(text, NOW), 12).map((hit) => [hit.note.id, hit.score, hit.fragments, hit.encryptedPlaceholder]),
    ),
    terms: index.terms(),
    prefixes: ['п', 'pl', 'ел', 'x'].map((prefix) => index.prefixTerms(prefix, 5)),
    candidates: ['проект', 'fox', 'shared'].map((term) => index.candidatesForTerm(term)),
    all: index.all.map((note) => note.id),
    tags: index.tagFrequencies(),
    backlinks: index.all.map((note) => [note.id, index.backlinks(note.id).map((other) => other.id)]),
    snapshot: JSON.stringify(index.toJSON()),
  };
}

type Change = (index: SearchIndex) => void;
const CHANGES: [string, Change[]][] = [
  ['none', []],
  [
    'updates, removals and additions',
    [
      (index) => index.update(record('Gen/n3.md', '# Fresh\n\nплан planet новое слово', { updatedAt: NOW - DAY })),
      (index) => index.remove('id:Gen/n5.md'),
      (index) => index.remove('id:inbox.md'),
      (index) => index.add(record('Дом/Новая.md', '# Новая\n\nbrown fox again [[План проекта]]', { updatedAt: NOW })),
      (index) => index.update(record('Gen/n30.md', '# Note 0\n\nитоги', { updatedAt: NOW })),
      (index) => index.add(record('Gen/n5.md', 'back again shared', { updatedAt: NOW - 3 * DAY })),
      (index) => index.remove('id:Gen/n39.md'),
    ],
  ],
  [
    'a note that keeps its path under a new id, and one removed for good',
    [
      (index) => index.update(record('Gen/n7.md', '---\nid: renamed\n---\nquite другой текст', { updatedAt: NOW })),
      (index) => index.remove('id:Gen/n8.md'),
      (index) => index.remove('id:Gen/n8.md'),
      (index) => index.update(record('Работа/Отчёт.md', '# Отчёт\n\nбез ёлок', { updatedAt: NOW })),
    ],
  ],
  [
    'a switch of the search mode (the controller sets its own after the open), then an update',
    [
      (index) => index.setMode(index.indexMode === 'speed' ? 'memory' : 'speed'),
      (index) => index.update(record('Gen/n11.md', '# Note 1\n\nсроки brown', { updatedAt: NOW })),
    ],
  ],
];

/** The index as it would be with postings made at once: a rebuild, then the changes. */
function eager(mode: 'speed' | 'memory', changes: Change[]): SearchIndex {
  const index = new SearchIndex(mode);
  index.rebuild(fixture());
  // Every posting made before anything else.
  index.terms();
  for (const change of changes) change(index);
  return index;
}

function snapshotOf(records: NoteRecord[]): SearchSnapshot {
  const index = new SearchIndex();
  index.rebuild(records);
  return JSON.parse(JSON.stringify(index.toJSON())) as SearchSnapshot;
}

/** Runs one background step, with a clock that passes the step's time budget at its first look. */
function oneStep(): void {
  let clock = 0;
  const spy = vi.spyOn(performance, 'now').mockImplementation(() => (clock += 100));
  try {
    vi.advanceTimersToNextTimer();
  } finally {
    spy.mockRestore();
  }
}

afterEach(() => {
  vi.useRealTimers();
});

describe.each(['speed', 'memory'] as const)('a snapshot loaded in %s mode', (mode) => {
  it.each(CHANGES)('answers as an index built at once (changes: %s)', (_name, changes) => {
    const expected = observe(eager(mode, changes));

    // Changed before any term is read: postings are made on the first search.
    const lazy = new SearchIndex(mode);
    expect(lazy.loadSnapshot(snapshotOf(fixture()))).toBe(true);
    expect(lazy.postingsPending).toBe(true);
    for (const change of changes) change(lazy);
    expect(observe(lazy)).toEqual(expected);
    expect(lazy.postingsPending).toBe(false);

    // Changed between background steps, then finished by the steps themselves.
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const stepped = new SearchIndex(mode);
    expect(stepped.loadSnapshot(snapshotOf(fixture()))).toBe(true);
    oneStep();
    expect(stepped.postingsPending).toBe(true);
    // One step before each change: the later changes of a long list meet lists half filled.
    for (const change of changes) {
      oneStep();
      change(stepped);
    }
    vi.runAllTimers();
    expect(stepped.postingsPending).toBe(false);
    expect(observe(stepped)).toEqual(expected);
  });

  it.each([
    ['a snapshot load', (index: SearchIndex) => expect(index.loadSnapshot(snapshotOf(fixture()))).toBe(true)],
    ['a rebuild', (index: SearchIndex) => index.rebuild(fixture())],
  ])('lists, looks up and links before any posting is made, after %s', (_name, fill) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const index = new SearchIndex(mode);
    fill(index);
    const reference = eager(mode, []);
    expect(index.all).toEqual(reference.all);
    expect(index.byPathLookup('Работа/План.md')).toEqual(reference.byPathLookup('Работа/План.md'));
    expect(index.byTag('работа').map((note) => note.id)).toEqual(reference.byTag('работа').map((note) => note.id));
    expect(index.byFolder('Gen')).toHaveLength(40);
    expect(index.backlinks('id:Работа/План.md')).toEqual(reference.backlinks('id:Работа/План.md'));
    expect(index.tagFrequencies()).toEqual(reference.tagFrequencies());
    expect(index.postingsPending).toBe(true);
  });

  it('stops making postings of a load that a rebuild replaced', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const index = new SearchIndex(mode);
    index.loadSnapshot(snapshotOf(fixture()));
    index.rebuild([record('only.md', 'lonely words')]);
    vi.runAllTimers();
    expect(index.postingsPending).toBe(false);
    expect(index.terms()).toEqual(['lonely', 'only', 'words']);
  });
});

describe('loading a snapshot', () => {
  const good = () => snapshotOf(fixture().slice(0, 3));

  it.each([
    ['one id twice', (notes: unknown[]) => [notes[0], notes[1], notes[0]]],
    ['an element that is not an object', (notes: unknown[]) => [notes[0], null]],
    ['meta without an id', (notes: unknown[]) => [notes[0], { meta: { path: 'x.md' }, plain: '', refs: [] }]],
    ['meta as a list', (notes: unknown[]) => [notes[0], { meta: [], plain: '', refs: [] }]],
    ['plain text missing', (notes: unknown[]) => [{ meta: (notes[0] as { meta: unknown }).meta, refs: [] }]],
    ['a tag that is not text', (notes: unknown[]) => [{ ...(notes[1] as object), meta: { ...(notes[1] as { meta: object }).meta, tags: [7] } }]],
  ])('still refuses %s at once', (_name, edit) => {
    const snapshot = good();
    const index = new SearchIndex();
    expect(index.loadSnapshot({ version: 1, notes: edit(snapshot.notes) })).toBe(false);
  });

  it('indexes the stored plain text, as a load has always done', () => {
    const snapshot = good();
    snapshot.notes[0].plain = 'только снимок';
    const index = new SearchIndex('memory');
    expect(index.loadSnapshot(snapshot)).toBe(true);
    expect(index.search(parseQuery('снимок', NOW)).map((hit) => hit.note.id)).toEqual([snapshot.notes[0].meta.id]);
  });
});

describe('postings through changes', () => {
  it('keeps a term while a note still holds it, after a note took over the path of another', () => {
    const index = new SearchIndex();
    for (let n = 0; n < 8; n++) index.add(record(`n${n}.md`, `shared words ${n}`));
    for (const n of [0, 1, 2]) index.remove(`id:n${n}.md`);
    // n3 moves onto the path of n4: both of their entries die in one change.
    index.update(record('n4.md', 'other text', { id: 'id:n3.md' }));
    for (const n of [5, 6]) index.remove(`id:n${n}.md`);
    expect(index.search(parseQuery('shared')).map((hit) => hit.note.id)).toEqual(['id:n7.md']);
    expect(index.prefixTerms('shar')).toEqual(['shared']);
  });
});
