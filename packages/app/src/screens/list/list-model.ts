/** Which notes the list shows, in which order, and under which month or pinned captions. */
import { monthKey, monthLabel, type DateTexts } from '../../format';
import type { NoteRecord } from '../../model';
import { normalizeTerm } from '../../model/text';
import type { LibraryScope, SortMode } from '../../state';

export interface ListFilter {
  scope: LibraryScope;
  folder: string | null;
  tag: string | null;
  includeSubfolders: boolean;
}

export interface NoteSection {
  key: string;
  /** Empty for the unlabelled rest. */
  label: string;
  notes: NoteRecord[];
}

export type ListRowItem =
  | { kind: 'section'; key: string; label: string }
  | { kind: 'note'; key: string; note: NoteRecord };

export type SectionTexts = DateTexts & { list: { pinnedSection: string } };

/** The folder part of a note path: everything before the last "/", empty at the root. */
export function folderOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash);
}

export function filterNotes(notes: readonly NoteRecord[], filter: ListFilter): NoteRecord[] {
  const tag = filter.tag === null ? null : normalizeTerm(filter.tag);
  return notes.filter((note) => {
    if (filter.scope === 'archive' ? !note.archived : note.archived) return false;
    if (filter.scope === 'pinned' && !note.pinned) return false;
    if (filter.folder !== null) {
      const folder = folderOf(note.path);
      const inside = filter.includeSubfolders && folder.startsWith(`${filter.folder}/`);
      if (folder !== filter.folder && !inside) return false;
    }
    if (tag !== null) {
      const matches = note.tags.some((written) => {
        const normal = normalizeTerm(written);
        return normal === tag || normal.startsWith(`${tag}/`);
      });
      if (!matches) return false;
    }
    return true;
  });
}

const titleCollator = new Intl.Collator('ru', { sensitivity: 'base', numeric: true });

type NoteOrder = (a: NoteRecord, b: NoteRecord) => number;

const byCreated: NoteOrder = (a, b) => b.createdAt - a.createdAt;
const byTitle: NoteOrder = (a, b) => titleCollator.compare(a.title, b.title);
const byPinOrder: NoteOrder = (a, b) => {
  if (a.pinOrder === undefined) return b.pinOrder === undefined ? 0 : 1;
  if (b.pinOrder === undefined) return -1;
  return a.pinOrder - b.pinOrder;
};
const byUpdated: NoteOrder = (a, b) => b.updatedAt - a.updatedAt;

/** The order of a sort mode; notes it holds equal keep the order they came in. */
export function noteOrder(mode: SortMode | string): NoteOrder {
  switch (mode) {
    case 'created':
      return byCreated;
    case 'title':
      return byTitle;
    case 'manual':
      return byPinOrder;
    default:
      return byUpdated;
  }
}

/** The times a date can hold, in milliseconds either side of the epoch. */
const TIME_LIMIT = 8.64e15;

const placeableTime = (time: unknown): boolean => typeof time === 'number' && Number.isFinite(time) && Math.abs(time) <= TIME_LIMIT;

/**
 * Whether the note's sort key is one the order places consistently (a finite number, a time a date can
 * hold, where the mode takes one), so that a sorted list stays sorted by placing notes with a search.
 */
export function orderableIn(mode: SortMode | string, note: NoteRecord): boolean {
  switch (mode) {
    case 'created':
      return placeableTime(note.createdAt);
    case 'title':
      return true;
    case 'manual':
      return note.pinOrder === undefined || (typeof note.pinOrder === 'number' && Number.isFinite(note.pinOrder));
    default:
      return placeableTime(note.updatedAt);
  }
}

export function sortNotes(notes: readonly NoteRecord[], mode: SortMode | string): NoteRecord[] {
  return [...notes].sort(noteOrder(mode));
}

export function groupNoteSections(
  notes: readonly NoteRecord[],
  mode: SortMode | string,
  texts: SectionTexts,
  now: number = Date.now(),
): NoteSection[] {
  const pinned = sortNotes(
    notes.filter((note) => note.pinned),
    mode,
  );
  const rest = sortNotes(
    notes.filter((note) => !note.pinned),
    mode,
  );
  return sectionsOf(pinned, rest, mode, texts, now);
}

/** The first instant of the local month of the time and of the month after it (NaN for no time). */
export function monthBounds(time: number): [number, number] {
  const start = new Date(time);
  start.setDate(1);
  start.setHours(0, 0, 0, 0);
  const end = new Date(start.getTime());
  end.setMonth(end.getMonth() + 1);
  return [start.getTime(), end.getTime()];
}

function sectionsOf(pinned: NoteRecord[], rest: NoteRecord[], mode: SortMode | string, texts: SectionTexts, now: number): NoteSection[] {
  const sections: NoteSection[] = [];
  if (pinned.length > 0) sections.push({ key: 'pinned', label: texts.list.pinnedSection, notes: pinned });
  if (rest.length === 0) return sections;
  if (mode === 'title' || mode === 'manual') {
    sections.push({ key: 'all', label: '', notes: rest });
    return sections;
  }
  const created = mode === 'created';
  let current: NoteSection | null = null;
  // A note whose time lies in the month of the note before it joins that note's section; the month's
  // key is found again only where the month may change.
  let from = Number.NaN;
  let until = Number.NaN;
  for (const note of rest) {
    const time = created ? note.createdAt : note.updatedAt;
    if (current === null || !(time >= from && time < until)) {
      const key = monthKey(time);
      [from, until] = monthBounds(time);
      if (current === null || current.key !== key) {
        current = { key, label: monthLabel(time, texts, now), notes: [] };
        sections.push(current);
      }
    }
    current.notes.push(note);
  }
  return sections;
}

/** The row of each note, made once per record. */
const noteRows = new WeakMap<NoteRecord, ListRowItem>();

export function flattenNoteRows(sections: readonly NoteSection[]): ListRowItem[] {
  const rows: ListRowItem[] = [];
  for (const section of sections) {
    if (section.label !== '') rows.push({ kind: 'section', key: `s:${section.key}`, label: section.label });
    for (const note of section.notes) {
      let row = noteRows.get(note);
      if (row === undefined) {
        row = { kind: 'note', key: note.path, note };
        noteRows.set(note, row);
      }
      rows.push(row);
    }
  }
  return rows;
}

/** A note's folder relative to the chosen folder, when it lies in a subfolder of it; else null. */
export function folderHintOf(path: string, chosen: string | null): string | null {
  if (chosen === null) return null;
  const folder = folderOf(path);
  if (folder === chosen) return null;
  return folder.startsWith(`${chosen}/`) ? folder.slice(chosen.length + 1) : null;
}
