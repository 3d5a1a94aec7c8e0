/** One note's entry in the index, holding its plain text in "speed" mode and deriving it in "memory" mode. */
import type { NoteRecord } from '../model';
import { plainText, splitFrontmatter } from '../model';
import type { IndexedNote } from './types';

/** Plain text of a record's body (the text after its front matter); empty for an encrypted note. */
export function plainOfRecord(meta: NoteRecord): string {
  return meta.encrypted ? '' : plainText(splitFrontmatter(meta.body ?? '').body);
}

export class IndexEntry implements IndexedNote {
  normalized: string | null;
  private stored: string | null;

  constructor(
    readonly meta: NoteRecord,
    plain: string | null,
    normalized: string | null,
    readonly normalizedTitle: string,
    readonly refKeys: string[],
    readonly outRefs: string[],
  ) {
    this.stored = plain;
    this.normalized = normalized;
  }

  /** The plain text: kept in "speed" mode, derived again from the record's body in "memory" mode. */
  get plain(): string {
    return this.stored ?? plainOfRecord(this.meta);
  }

  /** Keeps the plain text and its normalised copy, or lets both go (null). */
  keep(plain: string | null, normalized: string | null): void {
    this.stored = plain;
    this.normalized = normalized;
  }
}
