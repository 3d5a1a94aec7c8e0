/** The index's own bookkeeping of one note: its entry and its terms, so removal touches only them. */
import type { IndexEntry } from './entry';

export interface Slot {
  entry: IndexEntry;
  /** Sorted term numbers of the title, coded (`ascending.ts`). */
  titleTerms: string;
  /** Sorted term numbers of the body, coded likewise. */
  bodyTerms: string;
  /** During a bulk load: the count of each body term, in the order of `bodyTerms`. */
  bulkCounts: Int32Array | null;
  /** The plain text whose terms are still to be made (after a load or a rebuild), else null. */
  unindexed: string | null;
  /** The note's tags through `normalizeTerm`, each once. */
  tags: string[];
  /** The note's path through `normalizeTerm`, made when a folder filter first needs it. */
  pathKey: string | null;
  /** How a scan reads the text (see `text-scan.ts`), found when a scan first needs it; 0 while unknown. */
  textKind: number;
}
