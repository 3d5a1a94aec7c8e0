// The list's rows kept from one state to the next: after every change they must be the rows a whole
// derivation gives, in every sort mode and filter, whatever the change did.
import { describe, expect, it } from 'vitest';
import { stringsFor } from '../../../src/i18n';
import type { NoteRecord } from '../../../src/model';
import { monthKey, monthLabel } from '../../../src/format';
import { filterNotes, flattenNoteRows, groupNoteSections, sortNotes, type ListFilter, type ListRowItem } from '../../../src/screens/list/list-model';
import { NoteListRows, type RowSource } from '../../../src/screens/list/list-rows';
import { record } from '../../search/fixtures';
import { seededRandom } from '../../seeded-random';

const whole = (rows: RowSource) => rows.slice(0, rows.length);

const strings = stringsFor('ru');
const now = new Date(2026, 11, 16).getTime();
const DAY = 86_400_000;

/** A small deterministic generator, so a failure can be replayed. */
function random(seed: number) {
  const next = seededRandom(seed);
  return { next, int: (n: number) => Math.floor(next() * n), pick: <T>(items: readonly T[]) => items[Math.floor(next() * items.length)] };
}

type Random = ReturnType<typeof random>;

const FOLDERS = ['', 'Работа', 'Работа/Отчёты', 'Дом'];
const TITLES = ['Без названия', 'арбуз', 'Ёж', 'еж', 'Заметка 2', 'Заметка 10', 'яблоко'];
const TAGS = ['работа', 'Работа/план', 'дом'];

function makeNote(rnd: Random, serial: number): NoteRecord {
  const folder = rnd.pick(FOLDERS);
  const path = `${folder === '' ? '' : `${folder}/`}n${serial}.md`;
  // Few distinct times, titles and pin orders: equal keys are common, so their order counts.
  const note = record(path, '', {
    id: `id${serial}`,
    title: rnd.pick(TITLES),
    createdAt: now - rnd.int(6) * 40 * DAY,
    updatedAt: now - rnd.int(8) * 20 * DAY,
    pinned: rnd.next() < 0.2,
    archived: rnd.next() < 0.15,
    tags: rnd.next() < 0.4 ? [rnd.pick(TAGS)] : [],
  });
  if (rnd.next() < 0.3) note.pinOrder = rnd.int(4);
  // Times right at the start of a month and just before it, where a section ends.
  if (rnd.next() < 0.2) note.updatedAt = new Date(2026, rnd.int(12), 1).getTime() - rnd.int(2);
  if (rnd.next() < 0.2) note.createdAt = new Date(2026, rnd.int(12), 1).getTime() - rnd.int(2);
  return note;
}

/** One change as the store makes them: a note written again goes to the end as a new record. */
function change(rnd: Random, notes: NoteRecord[], serial: () => number): NoteRecord[] {
  const next = notes.slice();
  const roll = rnd.next();
  if (roll < 0.45 && next.length > 0) {
    const [old] = next.splice(rnd.int(next.length), 1);
    const edited = { ...old, updatedAt: now - rnd.int(3) * DAY };
    if (rnd.next() < 0.2) edited.pinned = !old.pinned;
    if (rnd.next() < 0.1) edited.archived = !old.archived;
    if (rnd.next() < 0.2) edited.title = rnd.pick(TITLES);
    next.push(edited);
  } else if (roll < 0.6) {
    next.push(makeNote(rnd, serial()));
  } else if (roll < 0.7 && next.length > 0) {
    next.splice(rnd.int(next.length), 1);
  } else if (roll < 0.78 && next.length > 1) {
    // A record replaced in place (its id taken by another path): same position, new object.
    const at = rnd.int(next.length);
    next[at] = { ...next[at], updatedAt: next[at].updatedAt + DAY };
  } else if (roll < 0.84 && next.length > 2) {
    // A rebuild that gives the notes in another order.
    next.reverse();
  } else if (roll < 0.88) {
    // A rename of a folder, many notes at once.
    for (let at = 0; at < next.length; at++) if (rnd.next() < 0.5) next[at] = { ...next[at], path: `Новая/${next[at].path}` };
  } else if (roll < 0.93 && next.length > 0) {
    // Several notes saved between two renders.
    for (let k = 0; k < 3 && next.length > 0; k++) {
      const [old] = next.splice(rnd.int(next.length), 1);
      next.push({ ...old, updatedAt: now - k * 1000 });
    }
  }
  // Otherwise a state change that left the notes as they were, in a new array.
  return next;
}

const describeRows = (rows: readonly ListRowItem[]) =>
  rows.map((row) => (row.kind === 'section' ? `[${row.key} ${row.label}]` : `${row.key} ${row.note.id}@${row.note.updatedAt}`));

/** The rows as a whole derivation gives them: filtered, each part sorted, the rest under the month of each note. */
function wholeRows(notes: readonly NoteRecord[], filter: ListFilter, mode: string): ListRowItem[] {
  const kept = filterNotes(notes, filter);
  const rows: ListRowItem[] = [];
  const pinned = sortNotes(kept.filter((note) => note.pinned), mode);
  if (pinned.length > 0) rows.push({ kind: 'section', key: 's:pinned', label: strings.list.pinnedSection });
  for (const note of pinned) rows.push({ kind: 'note', key: note.path, note });
  let month: string | null = null;
  for (const note of sortNotes(kept.filter((note) => !note.pinned), mode)) {
    const time = mode === 'created' ? note.createdAt : note.updatedAt;
    if (mode !== 'title' && mode !== 'manual' && monthKey(time) !== month) {
      month = monthKey(time);
      rows.push({ kind: 'section', key: `s:${month}`, label: monthLabel(time, strings, now) });
    }
    rows.push({ kind: 'note', key: note.path, note });
  }
  return rows;
}

const FILTERS: [string, ListFilter][] = [
  ['all notes', { scope: 'all', folder: null, tag: null, includeSubfolders: false }],
  ['a folder with its subfolders', { scope: 'all', folder: 'Работа', tag: null, includeSubfolders: true }],
  ['a tag', { scope: 'all', folder: null, tag: 'работа', includeSubfolders: false }],
  ['the archive', { scope: 'archive', folder: null, tag: null, includeSubfolders: false }],
  ['the pinned notes', { scope: 'pinned', folder: null, tag: null, includeSubfolders: false }],
];

describe('NoteListRows', () => {
  const modes = ['updated', 'created', 'title', 'manual'];
  const cases = modes.flatMap((mode) => FILTERS.map(([name, filter]) => [mode, name, filter] as const));

  it.each(cases)('in the %s order, %s: after each of 150 random changes the rows equal a whole derivation', (mode, _, filter) => {
    const rnd = random(mode.length * 7919 + JSON.stringify(filter).length);
    let serial = 0;
    const nextSerial = () => serial++;
    let notes = Array.from({ length: 60 }, () => makeNote(rnd, nextSerial()));
    const rows = new NoteListRows();
    for (let step = 0; step < 150; step++) {
      const got = rows.rows(notes, filter, mode, strings, now);
      const expected = wholeRows(notes, filter, mode);
      expect(describeRows(whole(got.rows)), `step ${step}`).toEqual(describeRows(expected));
      // The stretch the list shows, wherever it lies.
      const from = rnd.int(expected.length + 2);
      const to = from + rnd.int(12);
      expect(describeRows(got.rows.slice(from, to)), `step ${step}, rows ${from} to ${to}`).toEqual(describeRows(expected.slice(from, to)));
      expect(got.count).toBe(filterNotes(notes, filter).length);
      expect(describeRows(flattenNoteRows(groupNoteSections(filterNotes(notes, filter), mode, strings, now)))).toEqual(describeRows(expected));
      notes = change(rnd, notes, nextSerial);
    }
  });

  it('follows a change of the filter or the mode between two states', () => {
    const rnd = random(42);
    let serial = 0;
    const notes = Array.from({ length: 40 }, () => makeNote(rnd, serial++));
    const rows = new NoteListRows();
    const [, first] = FILTERS[0];
    const [, second] = FILTERS[1];
    rows.rows(notes, first, 'updated', strings, now);
    const edited = [...notes.slice(1), { ...notes[0], updatedAt: now }];
    expect(describeRows(whole(rows.rows(edited, second, 'updated', strings, now).rows))).toEqual(describeRows(wholeRows(edited, second, 'updated')));
    expect(describeRows(whole(rows.rows(edited, second, 'title', strings, now).rows))).toEqual(describeRows(wholeRows(edited, second, 'title')));
  });

  it('captions the months again when the year turns or the texts change, though the notes stay', () => {
    const rnd = random(11);
    const notes = Array.from({ length: 30 }, (_, at) => makeNote(rnd, at));
    const rows = new NoteListRows();
    const filter = FILTERS[0][1];
    const nextYear = new Date(2027, 0, 2).getTime();
    const english = stringsFor('en');
    for (const [texts, at] of [[strings, now], [strings, nextYear], [english, nextYear], [strings, now]] as const) {
      const got = whole(rows.rows(notes, filter, 'updated', texts, at).rows);
      expect(describeRows(got)).toEqual(describeRows(flattenNoteRows(groupNoteSections(filterNotes(notes, filter), 'updated', texts, at))));
    }
  });

  it('derives a list holding notes without a usable time whole, as the sort itself places them', () => {
    const rnd = random(7);
    const notes = Array.from({ length: 20 }, (_, at) => makeNote(rnd, at));
    const broken = [...notes.slice(0, 5), { ...notes[5], updatedAt: Number.NaN }, ...notes.slice(6)];
    const rows = new NoteListRows();
    const filter = FILTERS[0][1];
    rows.rows(broken, filter, 'updated', strings, now);
    const next = [...broken.slice(1), { ...broken[0], updatedAt: now }];
    expect(describeRows(whole(rows.rows(next, filter, 'updated', strings, now).rows))).toEqual(describeRows(wholeRows(next, filter, 'updated')));
  });
});
