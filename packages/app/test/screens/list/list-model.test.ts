// The notes list's pure helpers: which notes a filter keeps, their order, sections and rows, and the window.
import { describe, expect, it } from 'vitest';
import { stringsFor } from '../../../src/i18n';
import type { NoteRecord } from '../../../src/model';
import { filterNotes, flattenNoteRows, folderHintOf, groupNoteSections, sortNotes, type ListFilter } from '../../../src/screens/list/list-model';
import { commonHeight, rowWindow, settledWindow, type TakenWindow } from '../../../src/screens/list/useVirtualRows';
import { record } from '../../search/fixtures';

const note = (path: string, extra: Partial<NoteRecord> = {}): NoteRecord => record(path, '', { id: path, title: path, ...extra });
const paths = (notes: readonly NoteRecord[]) => notes.map((n) => n.path);
const all: ListFilter = { scope: 'all', folder: null, tag: null, includeSubfolders: false };

describe('filterNotes', () => {
  const notes = [
    note('a.md'),
    note('w/b.md', { tags: ['Работа'] }),
    note('w/deep/c.md', { tags: ['работа/отчёты'] }),
    note('w2/d.md', { tags: ['работа2'] }),
    note('e.md', { archived: true, pinned: true }),
    note('f.md', { pinned: true, tags: ['Ёлка'] }),
  ];
  it.each<[string, Partial<ListFilter>, string[]]>([
    ['all leaves archived notes out', {}, ['a.md', 'w/b.md', 'w/deep/c.md', 'w2/d.md', 'f.md']],
    ['pinned leaves archived pinned notes out', { scope: 'pinned' }, ['f.md']],
    ['archive keeps archived only', { scope: 'archive' }, ['e.md']],
    ['a folder without subfolders', { folder: 'w' }, ['w/b.md']],
    ['a folder with subfolders, not a sibling of the same prefix', { folder: 'w', includeSubfolders: true }, ['w/b.md', 'w/deep/c.md']],
    ['the root folder', { folder: '' }, ['a.md', 'f.md']],
    ['a tag in another letter case, and its nested tags', { tag: 'РАБОТА' }, ['w/b.md', 'w/deep/c.md']],
    ['a tag written with ё matches е', { tag: 'елка' }, ['f.md']],
  ])('%s', (_, filter, expected) => {
    expect(paths(filterNotes(notes, { ...all, ...filter }))).toEqual(expected);
  });

  it('gives the folder hint relative to the chosen folder only for notes in a subfolder', () => {
    expect([folderHintOf('w/deep/x/c.md', 'w'), folderHintOf('w/b.md', 'w'), folderHintOf('w/b.md', null)]).toEqual(['deep/x', null, null]);
  });
});

describe('sortNotes', () => {
  it.each<[string, string, NoteRecord[], string[]]>([
    ['updated, newest first', 'updated', [note('a', { updatedAt: 1 }), note('b', { updatedAt: 3 }), note('c', { updatedAt: 2 })], ['b', 'c', 'a']],
    ['created, newest first', 'created', [note('a', { createdAt: 1 }), note('b', { createdAt: 3 })], ['b', 'a']],
    [
      'title in Russian collation, ё beside е and numbers in order', 'title',
      [note('1', { title: 'ёж' }), note('2', { title: 'Яблоко' }), note('3', { title: 'арбуз' }), note('4', { title: 'еда' }), note('5', { title: 'Zeta' })],
      ['3', '4', '1', '2', '5'],
    ],
    [
      'manual: by pinOrder, notes without one after, in their given order', 'manual',
      [note('x'), note('a', { pinOrder: 2 }), note('y'), note('b', { pinOrder: 1 })],
      ['b', 'a', 'x', 'y'],
    ],
    ['an unknown mode sorts as updated, stably', 'whatever', [note('a', { updatedAt: 1 }), note('b', { updatedAt: 1 }), note('c', { updatedAt: 2 })], ['c', 'a', 'b']],
  ])('%s', (_, mode, notes, expected) => {
    const before = paths(notes);
    expect(paths(sortNotes(notes, mode))).toEqual(expected);
    expect(paths(notes)).toEqual(before);
  });
});

describe('groupNoteSections and flattenNoteRows', () => {
  const strings = stringsFor('ru');
  const now = new Date(2026, 11, 16).getTime();
  const at = (y: number, m: number) => new Date(y, m, 10).getTime();
  const notes = [
    note('p', { pinned: true, updatedAt: at(2026, 11) }),
    note('dec', { updatedAt: at(2026, 11) }),
    note('nov1', { updatedAt: at(2026, 10) }),
    note('nov2', { updatedAt: at(2026, 10) - 1000 }),
    note('old', { updatedAt: at(2025, 10), createdAt: at(2026, 0) }),
  ];

  it('puts pinned notes first and splits the rest into months, with the year only for other years', () => {
    const sections = groupNoteSections(notes, 'updated', strings, now);
    expect(sections.map((s) => [s.key, s.label, paths(s.notes)])).toEqual([
      ['pinned', 'ЗАКРЕПЛЁННЫЕ', ['p']],
      ['2026-11', 'ДЕКАБРЬ', ['dec']],
      ['2026-10', 'НОЯБРЬ', ['nov1', 'nov2']],
      ['2025-10', 'НОЯБРЬ 2025', ['old']],
    ]);
  });

  it('groups by creation month in the created mode', () => {
    const sections = groupNoteSections([note('old', { updatedAt: at(2025, 10), createdAt: at(2026, 0) })], 'created', strings, now);
    expect(sections.map((s) => s.label)).toEqual(['ЯНВАРЬ']);
  });

  it.each(['title', 'manual'])('has no month sections in the %s mode, and no caption row for the rest', (mode) => {
    const rows = flattenNoteRows(groupNoteSections(notes, mode, strings, now));
    expect(rows.filter((r) => r.kind === 'section').map((r) => r.key)).toEqual(['s:pinned']);
    expect(rows).toHaveLength(notes.length + 1);
  });
});

describe('rowWindow', () => {
  it.each<[number, number, { start: number; end: number; before: number; after: number }]>([
    [100, 0, { start: 0, end: 100, before: 0, after: 0 }],
    // 12 rows' height before the first measurement: 12 visible + 40 beyond.
    [101, 0, { start: 0, end: 52, before: 0, after: 49 * 74 }],
    // 30 rows down, 20 kept before.
    [1000, 30 * 74, { start: 10, end: 62, before: 10 * 74, after: 938 * 74 }],
    [1000, 999 * 74, { start: 979, end: 1000, before: 979 * 74, after: 0 }],
  ])('%i rows scrolled to %i px', (count, offset, expected) => {
    expect(rowWindow(count, 74, { offset, height: 0 })).toEqual(expected);
  });

  it('starts no later than the last rows when the offset lies past a shorter list', () => {
    // Scrolled to the end of 10,000 notes, then a folder of 2,000 is chosen.
    expect(rowWindow(2000, 74, { offset: 740_000, height: 800 })).toEqual({ start: 1969, end: 2000, before: 1969 * 74, after: 0 });
  });

  it('counts the measured height in rows, rounding up', () => {
    expect(rowWindow(500, 58, { offset: 0, height: 600 }).end).toBe(Math.ceil(600 / 58) + 40);
  });
});

describe('settledWindow', () => {
  const taken = (start: number, end: number, count = 1000, rowHeight = 100): TakenWindow => ({
    count,
    rowHeight,
    window: { start, end, before: start * rowHeight, after: (count - end) * rowHeight },
  });
  it.each<[string, TakenWindow, TakenWindow[], TakenWindow]>([
    // The offset of 952..1000 stands for 944..1000, whose offset stands for 952..1000 again.
    ['at the end, the window before the last comes back: the last one stays', taken(952, 1000), [taken(944, 1000), taken(952, 1000)], taken(944, 1000)],
    ['the last one starts later: the one that comes back is taken', taken(944, 1000), [taken(952, 1000), taken(944, 1000)], taken(944, 1000)],
    ['away from the end every window is taken', taken(500, 560), [taken(490, 550), taken(500, 560)], taken(500, 560)],
    ['a window seen before but not the one before the last', taken(952, 1000), [taken(944, 1000), taken(930, 1000)], taken(952, 1000)],
    ['another list (a note more) is placed anew', taken(953, 1001, 1001), [taken(944, 1000), taken(953, 1001)], taken(953, 1001, 1001)],
    ['nothing drawn before', taken(952, 1000), [], taken(952, 1000)],
  ])('%s', (_name, next, history, expected) => {
    expect(settledWindow(next, history)).toEqual(expected.window);
  });
});

describe('commonHeight', () => {
  it.each<[string, number[], number | null]>([
    ['nothing laid out', [0, 0], null],
    ['no rows', [], null],
    ['the height most rows share, a short row and a section aside', [104.25, 74, 104.27, 35.2, 104.25], 104.25],
    ['of equally many, the first to be seen that often', [88, 104, 104, 88], 104],
  ])('%s', (_name, heights, expected) => {
    expect(commonHeight(heights)).toBe(expected);
  });
});
