/** One note's entry in the index, holding its plain text in "speed" mode and deriving it in "memory" mode. */
import type { NoteRecord } from '../model';
import { plainText, splitFrontmatter } from '../model';
import { normalizeSearchText } from './normalize';
import { refKeysOf } from './refs';
import type { IndexedNote } from './types';

/** Plain text of a record's body (the text after its front matter); empty for an encrypted note. */
export function plainOfRecord(meta: NoteRecord): string {
  return meta.encrypted ? '' : plainText(splitFrontmatter(meta.body ?? '').body);
}

export class IndexEntry implements IndexedNote {
  private stored: string | null;
  /** The normalised copy of the kept plain text, made when first read. */
  private lowered: string | null;
  private keys: string[] | null = null;

  constructor(
    readonly meta: NoteRecord,
    plain: string | null,
    normalized: string | null,
    readonly normalizedTitle: string,
    readonly outRefs: string[],
  ) {
    this.stored = plain;
    this.lowered = plain === null ? null : normalized;
  }

  /** The keys other notes link to this one by (title, name, path), made when first asked for. */
  get refKeys(): string[] {
    return (this.keys ??= refKeysOf(this.meta));
  }

  /** The plain text: kept in "speed" mode, derived again from the record's body in "memory" mode. */
  get plain(): string {
    return this.stored ?? plainOfRecord(this.meta);
  }

  /** The normalised plain text while it is kept ("speed" mode), else null. */
  get normalized(): string | null {
    if (this.stored === null) return null;
    return (this.lowered ??= normalizeSearchText(this.stored));
  }

  /** The normalised plain text when it is kept and already made, else null (nothing is made). */
  normalizedIfMade(): string | null {
    return this.stored === null ? null : this.lowered;
  }

  /** The normalised copy of the text when it is the text kept ("speed" mode), made now if need be; else null. */
  normalizedIfKept(plain: string): string | null {
    return this.stored === plain ? this.normalized : null;
  }

  /** Keeps the plain text (its normalised copy made when first needed, unless given), or lets both go (null). */
  keep(plain: string | null, normalized: string | null = null): void {
    this.stored = plain;
    this.lowered = plain === null ? null : normalized;
  }
}
