/** Records of the search index. */
import type { NoteRecord } from '../model';
import type { SearchFragment } from './fragments';

export type SearchMode = 'speed' | 'memory';

/** One note in the index. */
export interface IndexedNote {
  /** A shallow copy of the record as added. */
  meta: NoteRecord;
  /**
   * Plain text of the note's body (after its front matter); empty for an
   * encrypted note. Kept in "speed" mode; derived from the record's body
   * whenever it is read in "memory" mode.
   */
  readonly plain: string;
  /** The normalised plain text in "speed" mode; null in "memory" mode. */
  readonly normalized: string | null;
  /** The normalised title; empty for an encrypted note. */
  normalizedTitle: string;
  /** The keys by which other notes can link to this one. */
  refKeys: string[];
  /** The keys this note links to; empty for an encrypted note. */
  outRefs: string[];
}

export interface SearchHit {
  note: NoteRecord;
  /** Rounded to two decimals. */
  score: number;
  /** Built when first read. */
  readonly fragments: SearchFragment[];
  /** An encrypted note matched by its file name. */
  encryptedPlaceholder: boolean;
}

export interface TagCount {
  /** The normalised tag. */
  tag: string;
  count: number;
}

/**
 * What the index makes of a note's body, when whoever adds the note found it already (the store's
 * summary): the plain text and the keys the note links to, as `plainText` and `outRefsOfBody` give them.
 */
export interface IndexInput {
  plain: string;
  outRefs: string[];
}

export interface SearchSnapshotNote {
  meta: NoteRecord;
  plain: string;
  refs: string[];
}

export interface SearchSnapshot {
  version: 1;
  notes: SearchSnapshotNote[];
}

export interface TermCandidates {
  title: Set<string>;
  body: Map<string, number>;
  matched: string[];
}
