/**
 * The rows of the notes list, kept from one state to the next: after a save only the records that came
 * and went are taken out of the last sorted list and put back in at their place, instead of filtering
 * and sorting every note again. The rows are always those of `flattenNoteRows(groupNoteSections(
 * filterNotes(...)))`; whatever the step cannot vouch for (a changed filter or mode, many changes, keys
 * the order cannot place) is derived whole. The notes of a list are distinct records, as the store's are.
 */
import type { NoteRecord } from '../../model';
import { listChanges } from '../../notes/list-changes';
import type { SortMode } from '../../state';
import {
  filterNotes,
  flattenNoteRows,
  groupNoteSections,
  noteOrder,
  orderableIn,
  sectionsOfSorted,
  sortNotes,
  type ListFilter,
  type ListRowItem,
  type SectionTexts,
} from './list-model';

/** More changed records than this, and sorting everything again is as quick. */
const CHANGE_LIMIT = 256;

export interface ListRows {
  rows: ListRowItem[];
  /** The notes the filter keeps. */
  count: number;
}

interface Derived {
  notes: readonly NoteRecord[];
  filter: ListFilter;
  mode: string;
  sorted: NoteRecord[];
  /** Every note's key is one the order places consistently, so a binary search finds a note's place. */
  orderable: boolean;
  /** The notes the filter keeps, in their own order, while they are not orderable (else empty). */
  filtered: NoteRecord[];
}

function sameFilter(a: ListFilter, b: ListFilter): boolean {
  return a.scope === b.scope && a.folder === b.folder && a.tag === b.tag && a.includeSubfolders === b.includeSubfolders;
}

export class NoteListRows {
  private last: Derived | null = null;

  rows(notes: readonly NoteRecord[], filter: ListFilter, mode: SortMode | string, texts: SectionTexts, now: number = Date.now()): ListRows {
    const derived = this.derived(notes, filter, mode);
    // Keys the order cannot place are sorted as the whole derivation sorts them, each part on its own.
    const sections = derived.orderable ? sectionsOfSorted(derived.sorted, mode, texts, now) : groupNoteSections(derived.filtered, mode, texts, now);
    return { rows: flattenNoteRows(sections), count: derived.sorted.length };
  }

  private derived(notes: readonly NoteRecord[], filter: ListFilter, mode: SortMode | string): Derived {
    const last = this.last;
    const same = last !== null && last.mode === mode && sameFilter(last.filter, filter);
    if (same && last.notes === notes) return last;
    const stepped = same ? this.step(last, notes) : null;
    if (stepped !== null) {
      this.last = { ...last!, notes, sorted: stepped, filtered: [] };
      return this.last;
    }
    const filtered = filterNotes(notes, filter);
    const sorted = sortNotes(filtered, mode);
    const orderable = sorted.every((note) => orderableIn(mode, note));
    this.last = { notes, filter: { ...filter }, mode, sorted, orderable, filtered: orderable ? [] : filtered };
    return this.last;
  }

  /** The last sorted list brought up to `notes`, or null when only a whole derivation gives it. */
  private step(last: Derived, notes: readonly NoteRecord[]): NoteRecord[] | null {
    if (!last.orderable) return null;
    // The notes matched in both lists keep their order, so among equal keys too their old places hold.
    const changes = listChanges(last.notes, notes, CHANGE_LIMIT);
    if (changes === null) return null;
    const incoming = filterNotes(changes.added, last.filter);
    if (!incoming.every((note) => orderableIn(last.mode, note))) return null;
    let sorted: NoteRecord[];
    if (changes.removed.length > 0) {
      const gone = new Set(changes.removed);
      sorted = last.sorted.filter((note) => !gone.has(note));
    } else {
      sorted = last.sorted.slice();
    }
    const order = noteOrder(last.mode);
    const positions = new Map<NoteRecord, number>();
    /** Where the note comes in the notes: what decides between equal keys (rarely asked, so looked up). */
    const positionOf = (note: NoteRecord): number => {
      let at = positions.get(note);
      if (at === undefined) {
        at = notes.indexOf(note);
        positions.set(note, at);
      }
      return at;
    };
    for (const note of incoming) {
      let lo = 0;
      let hi = sorted.length;
      while (lo < hi) {
        const mid = (lo + hi) >>> 1;
        const other = sorted[mid];
        const compared = order(other, note) || positionOf(other) - positionOf(note);
        if (compared < 0) lo = mid + 1;
        else hi = mid;
      }
      sorted.splice(lo, 0, note);
    }
    return sorted;
  }
}
