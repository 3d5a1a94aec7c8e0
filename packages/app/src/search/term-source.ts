/**
 * What a search reads of the terms: term numbers, the sorted terms for
 * prefixes, the postings of a term and whether a note holds one. The term
 * table answers it once every posting is made; before that, a scan of the
 * notes' texts answers it for the terms a query names.
 */

import { COUNT_CAP, cappedCount, slotOf } from './postings';

/** A posting list as a search walks it: slots in ascending order (body lists: entries of `bodyEntry`). */
export interface Postings {
  readonly data: Int32Array;
  /** Entries. */
  readonly length: number;
  /** In a body list: the whole counts that reached the cap of an entry, by slot. */
  readonly big?: ReadonlyMap<number, number> | null;
}

/** The whole count of a body list's entry at a position. */
export function countAt(list: Postings, at: number): number {
  const count = cappedCount(list.data[at]);
  return count === COUNT_CAP && list.big != null ? (list.big.get(slotOf(list.data[at])) ?? count) : count;
}

export interface TermSource {
  idOf(term: string): number | undefined;
  /** The terms that start with the prefix, at most limit, in code-unit order. */
  prefixTerms(prefix: string, limit: number): string[];
  titleOf(id: number): Postings | null;
  bodyOf(id: number): Postings | null;
  /** Whether the note in the slot holds the term in its title or its text. */
  noteHas(slot: number, id: number): boolean;
}

/** Whether a sorted list of numbers (of body entries: their slots) holds the value. */
export function hasSorted(list: ArrayLike<number>, value: number, length = list.length, entries = false): boolean {
  let lo = 0;
  let hi = length - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    const at = entries ? slotOf(list[mid]) : list[mid];
    if (at === value) return true;
    if (at < value) lo = mid + 1;
    else hi = mid - 1;
  }
  return false;
}
