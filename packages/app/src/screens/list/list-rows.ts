/**
 * The rows of the notes list, kept from one state to the next: after a save only the records that came
 * and went are taken out of the last sorted lists (pinned notes and the rest) and put back in at their
 * place, instead of filtering and sorting every note again; the month sections are found by searching
 * the sorted times, and rows are made only for the stretch the list shows. The rows are always those of
 * `flattenNoteRows(groupNoteSections(filterNotes(...)))`; whatever the step cannot vouch for (a changed
 * filter or mode, many changes, keys the order cannot place) is derived whole. The notes of a list are
 * distinct records, as the store's are.
 */
import { monthKey, monthLabel } from '../../format';
import type { NoteRecord } from '../../model';
import { LIST_CHANGE_LIMIT, listChanges } from '../../notes/list-changes';
import type { SortMode } from '../../state';
import {
  filterNotes,
  groupNoteSections,
  monthBounds,
  noteOrder,
  orderableIn,
  sortNotes,
  type ListFilter,
  type ListRowItem,
  type SectionTexts,
} from './list-model';

/** The list's rows, made on demand for the stretch that is shown. */
export interface RowSource {
  readonly length: number;
  /** The rows from `start` up to `end` (not included), as `Array.prototype.slice` with bounds inside the list. */
  slice(start: number, end: number): ListRowItem[];
}

export interface ListRows {
  rows: RowSource;
  /** The notes the filter keeps. */
  count: number;
}

/** A section: its caption row (none for the unlabelled rest) and its notes, a stretch of a list. */
interface Span {
  caption: ListRowItem | null;
  notes: readonly NoteRecord[];
  from: number;
  to: number;
  /** The position of the span's first row in the whole list. */
  start: number;
}

const noteRows = new WeakMap<NoteRecord, ListRowItem>();

function rowOf(note: NoteRecord): ListRowItem {
  let row = noteRows.get(note);
  if (row === undefined) {
    row = { kind: 'note', key: note.path, note };
    noteRows.set(note, row);
  }
  return row;
}

class SpanRows implements RowSource {
  readonly length: number;

  constructor(private readonly spans: readonly Span[]) {
    const last = spans.at(-1);
    this.length = last === undefined ? 0 : last.start + (last.caption === null ? 0 : 1) + last.to - last.from;
  }

  slice(start: number, end: number): ListRowItem[] {
    const from = Math.max(0, Math.min(start, this.length));
    const to = Math.max(from, Math.min(end, this.length));
    const out: ListRowItem[] = [];
    for (const span of this.spans) {
      const head = span.caption === null ? 0 : 1;
      const spanEnd = span.start + head + span.to - span.from;
      if (spanEnd <= from) continue;
      if (span.start >= to) break;
      for (let at = Math.max(from, span.start); at < Math.min(to, spanEnd); at++) {
        const offset = at - span.start;
        out.push(offset < head ? span.caption! : rowOf(span.notes[span.from + offset - head]));
      }
    }
    return out;
  }
}

/** Lays the spans out one after another. */
function placed(spans: Omit<Span, 'start'>[]): Span[] {
  let start = 0;
  return spans.map((span) => {
    const laid = { ...span, start };
    start += (span.caption === null ? 0 : 1) + span.to - span.from;
    return laid;
  });
}

const caption = (key: string, label: string): ListRowItem => ({ kind: 'section', key: `s:${key}`, label });

/**
 * Each calendar month's start and caption row, made once: the month sections are found again after
 * every save, and a list of years of notes has a hundred months or more. Made again for other texts
 * or another current year (a month of this year is captioned without its year).
 */
class MonthCaptions {
  private readonly months = new Map<string, Month>();
  /** The month of the times sections began at: mostly the same notes from one save to the next. */
  private readonly byTime = new Map<number, Month>();
  private texts: SectionTexts | null = null;
  private year = Number.NaN;

  of(time: number, texts: SectionTexts, now: number): Month {
    const year = new Date(now).getFullYear();
    if (texts !== this.texts || year !== this.year || this.byTime.size > MONTH_TIMES_KEPT) {
      this.months.clear();
      this.byTime.clear();
      this.texts = texts;
      this.year = year;
    }
    let month = this.byTime.get(time);
    if (month !== undefined) return month;
    const key = monthKey(time);
    month = this.months.get(key);
    if (month === undefined) {
      month = { start: monthBounds(time)[0], row: caption(key, monthLabel(time, texts, now)) };
      this.months.set(key, month);
    }
    this.byTime.set(time, month);
    return month;
  }
}

interface Month {
  start: number;
  row: ListRowItem;
}

/** Times kept with their month before the map starts afresh. */
const MONTH_TIMES_KEPT = 4096;

/**
 * The sections of pinned notes and the rest, each sorted by an order that places every key: a month
 * section runs from a note to the last one whose time lies in the same month, found by a binary search
 * over the times, which the order keeps falling.
 */
function sortedSpans(
  pinned: readonly NoteRecord[],
  rest: readonly NoteRecord[],
  mode: string,
  texts: SectionTexts,
  now: number,
  months: MonthCaptions,
): Span[] {
  const spans: Omit<Span, 'start'>[] = [];
  if (pinned.length > 0) spans.push({ caption: caption('pinned', texts.list.pinnedSection), notes: pinned, from: 0, to: pinned.length });
  if (rest.length > 0 && (mode === 'title' || mode === 'manual')) {
    spans.push({ caption: null, notes: rest, from: 0, to: rest.length });
  } else {
    const timeOf = mode === 'created' ? (note: NoteRecord) => note.createdAt : (note: NoteRecord) => note.updatedAt;
    for (let at = 0; at < rest.length; ) {
      const month = months.of(timeOf(rest[at]), texts, now);
      let lo = at + 1;
      let hi = rest.length;
      while (lo < hi) {
        const mid = (lo + hi) >>> 1;
        if (timeOf(rest[mid]) >= month.start) lo = mid + 1;
        else hi = mid;
      }
      spans.push({ caption: month.row, notes: rest, from: at, to: lo });
      at = lo;
    }
  }
  return placed(spans);
}

interface Derived {
  notes: readonly NoteRecord[];
  filter: ListFilter;
  mode: string;
  /** Every note's key is one the order places consistently: the lists below are sorted and kept. */
  orderable: boolean;
  pinned: NoteRecord[];
  rest: NoteRecord[];
  /** The notes the filter keeps, in their own order, while they are not orderable (else empty). */
  filtered: NoteRecord[];
}

function sameFilter(a: ListFilter, b: ListFilter): boolean {
  return a.scope === b.scope && a.folder === b.folder && a.tag === b.tag && a.includeSubfolders === b.includeSubfolders;
}

function split(sorted: readonly NoteRecord[]): { pinned: NoteRecord[]; rest: NoteRecord[] } {
  const pinned: NoteRecord[] = [];
  const rest: NoteRecord[] = [];
  for (const note of sorted) (note.pinned ? pinned : rest).push(note);
  return { pinned, rest };
}

export class NoteListRows {
  private last: Derived | null = null;
  private readonly months = new MonthCaptions();

  rows(notes: readonly NoteRecord[], filter: ListFilter, mode: SortMode | string, texts: SectionTexts, now: number = Date.now()): ListRows {
    const derived = this.derived(notes, filter, mode);
    if (!derived.orderable) {
      // Keys the order cannot place are sorted as the whole derivation sorts them, each part on its own.
      const sections = groupNoteSections(derived.filtered, mode, texts, now);
      const spans = placed(
        sections.map((section) => ({
          caption: section.label === '' ? null : caption(section.key, section.label),
          notes: section.notes,
          from: 0,
          to: section.notes.length,
        })),
      );
      return { rows: new SpanRows(spans), count: derived.filtered.length };
    }
    return { rows: new SpanRows(sortedSpans(derived.pinned, derived.rest, mode, texts, now, this.months)), count: derived.pinned.length + derived.rest.length };
  }

  private derived(notes: readonly NoteRecord[], filter: ListFilter, mode: SortMode | string): Derived {
    const last = this.last;
    const same = last !== null && last.mode === mode && sameFilter(last.filter, filter);
    if (same && last.notes === notes) return last;
    const stepped = same ? this.step(last, notes) : null;
    if (stepped !== null) {
      this.last = stepped;
      return stepped;
    }
    const filtered = filterNotes(notes, filter);
    const orderable = filtered.every((note) => orderableIn(mode, note));
    const { pinned, rest } = orderable ? split(sortNotes(filtered, mode)) : { pinned: [], rest: [] };
    this.last = { notes, filter: { ...filter }, mode, orderable, pinned, rest, filtered: orderable ? [] : filtered };
    return this.last;
  }

  /** The last sorted lists brought up to `notes`, or null when only a whole derivation gives them. */
  private step(last: Derived, notes: readonly NoteRecord[]): Derived | null {
    if (!last.orderable) return null;
    // The notes matched in both lists keep their order, so among equal keys too their old places hold.
    const changes = listChanges(last.notes, notes, LIST_CHANGE_LIMIT);
    if (changes === null) return null;
    const incoming = filterNotes(changes.added, last.filter);
    if (!incoming.every((note) => orderableIn(last.mode, note))) return null;
    const removed = filterNotes(changes.removed, last.filter);
    if (removed.length === 0 && incoming.length === 0) return { ...last, notes };
    const pinned = last.pinned.slice();
    const rest = last.rest.slice();
    const order = noteOrder(last.mode);
    /** The place of a note in a list sorted by the order, notes of equal keys by their positions. */
    const placeIn = (list: readonly NoteRecord[], note: NoteRecord, positionOf: (note: NoteRecord) => number): number => {
      let lo = 0;
      let hi = list.length;
      while (lo < hi) {
        const mid = (lo + hi) >>> 1;
        const other = list[mid];
        const compared = order(other, note) || positionOf(other) - positionOf(note);
        if (compared < 0) lo = mid + 1;
        else hi = mid;
      }
      return lo;
    };
    // Equal keys are rare: where they meet, the notes' places in the lists are looked up.
    const positionsIn = (within: readonly NoteRecord[]) => {
      const known = new Map<NoteRecord, number>();
      return (note: NoteRecord): number => {
        let at = known.get(note);
        if (at === undefined) {
          at = within.indexOf(note);
          known.set(note, at);
        }
        return at;
      };
    };
    const before = positionsIn(last.notes);
    for (const note of removed) {
      const list = note.pinned ? pinned : rest;
      const at = placeIn(list, note, before);
      if (list[at] === note) list.splice(at, 1);
      else return null;
    }
    const after = positionsIn(notes);
    for (const note of incoming) {
      const list = note.pinned ? pinned : rest;
      list.splice(placeIn(list, note, after), 0, note);
    }
    return { ...last, notes, pinned, rest };
  }
}
