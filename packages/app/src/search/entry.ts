/**
 * One note's entry in the index. In "speed" mode it keeps the note's plain text once: first as
 * given, then (once its normalised form is made) as that normalised text with the few characters
 * that normalising changed (capitals, "ё"), from which the plain text is put together again when
 * it is read. The normalised text is kept at a byte per character where it can be (`one-byte.ts`).
 * Once compact, the entry also puts the record's body together, from the plain text and the markup
 * the body holds beyond it (`body-markup.ts`), so the note's text is kept once.
 * In "memory" mode it keeps neither and derives both from the record's body.
 */
import type { NoteRecord } from '../model';
import { plainText, splitFrontmatter } from '../model';
import { normalizeSearchText } from './normalize';
import { packOneByte, packedNeedle, unpackOneByte } from './one-byte';
import { NO_NUMBERS, codeAscending, eachAscending } from './ascending';
import { markupOf, withMarkup, type Markup } from './body-markup';
import { bodyFrom, ownBody, ownBodyAgain, packBody, type BodySource } from './packed-body';
import { refKeysOf } from './refs';
import type { IndexedNote } from './types';

/** Plain text of a record's body (the text after its front matter); empty for an encrypted note. */
export function plainOfRecord(meta: NoteRecord): string {
  return meta.encrypted ? '' : plainText(splitFrontmatter(meta.body ?? '').body);
}

/** Where a plain text and its normalised form differ, and what the plain text holds there. */
export interface CaseChanges {
  /** The offsets, ascending, coded (`ascending.ts`). */
  positions: string;
  /** The plain text's character at each offset, in the same order; packed at a byte each where `packed` says so. */
  originals: string;
  packed: boolean;
}

const NO_CHANGES: CaseChanges = { positions: NO_NUMBERS, originals: '', packed: false };

/** The offsets at which the two texts (of one length) differ, with the characters of `plain` there. */
export function caseChangesOf(plain: string, normalized: string): CaseChanges {
  const n = plain.length;
  let count = 0;
  for (let i = 0; i < n; i++) if (plain.charCodeAt(i) !== normalized.charCodeAt(i)) count++;
  if (count === 0) return NO_CHANGES;
  const positions = new Int32Array(count);
  const codes = new Uint16Array(count);
  let k = 0;
  for (let i = 0; i < n; i++) {
    const code = plain.charCodeAt(i);
    if (code === normalized.charCodeAt(i)) continue;
    positions[k] = i;
    codes[k++] = code;
  }
  const originals = textOfCodes(codes);
  const packed = packOneByte(originals);
  return { positions: codeAscending(positions), originals: packed ?? originals, packed: packed !== null };
}

/**
 * A string of its own made of the codes: never a slice of the plain text, which an engine may keep
 * as a view of that whole text and so keep the text alive.
 */
function textOfCodes(codes: Uint16Array): string {
  const CHUNK = 4096;
  let out = '';
  for (let at = 0; at < codes.length; at += CHUNK) out += String.fromCharCode(...codes.subarray(at, at + CHUNK));
  return out;
}

/** The characters the plain text holds where its normalised form differs, in order. */
function originalsOf(changes: CaseChanges): string {
  return changes.packed ? unpackOneByte(changes.originals) : changes.originals;
}

/**
 * The plain text again: the normalised text with the changed characters put back. The normalised
 * text may be the start of the whole one: changes past its end are left out.
 */
export function withCaseChanges(normalized: string, changes: CaseChanges): string {
  if (changes.positions === NO_NUMBERS) return normalized;
  const originals = originalsOf(changes);
  const parts: string[] = [];
  let from = 0;
  let k = 0;
  let runStart = -1;
  let runFrom = 0;
  let last = -2;
  // Runs of neighbouring changes go in one piece each.
  const flush = () => {
    if (runStart < 0) return;
    parts.push(normalized.slice(from, runStart), originals.slice(runFrom, k));
    from = last + 1;
  };
  eachAscending(changes.positions, (position) => {
    if (position >= normalized.length) return;
    if (position !== last + 1) {
      flush();
      runStart = position;
      runFrom = k;
    }
    last = position;
    k++;
  });
  flush();
  parts.push(normalized.slice(from));
  return parts.join('');
}

/** The plain text put together last, and its entry (an entry's plain text changes only in `keep`). */
const lastPut: { entry: IndexEntry | null; plain: string } = { entry: null, plain: '' };

export class IndexEntry implements IndexedNote, BodySource {
  /** The plain text as given, until its normalised form is made (then null); null in "memory" mode. */
  private stored: string | null;
  /** The normalised plain text, once made ("speed" mode only); packed where `packed` says so. */
  private lowered: string | null = null;
  /** Whether `lowered` is packed at a byte per character. */
  private packed = false;
  /** With `lowered`: what turns it back into the plain text. */
  private changes: CaseChanges | null = null;
  /** With `lowered`, once the record's body is put together here: what the body holds beyond the plain text. */
  private markup: Markup | null = null;
  private keys: string[] | null = null;

  constructor(
    readonly meta: NoteRecord,
    plain: string | null,
    normalized: string | null,
    readonly normalizedTitle: string,
    readonly outRefs: string[],
  ) {
    this.stored = plain;
    if (plain !== null && normalized !== null) this.pack(plain, normalized);
  }

  /** The keys other notes link to this one by (title, name, path), made when first asked for. */
  get refKeys(): string[] {
    return (this.keys ??= refKeysOf(this.meta));
  }

  /** The plain text: kept in "speed" mode (put together from its normalised form), derived from the body in "memory" mode. */
  get plain(): string {
    if (this.stored !== null) return this.stored;
    if (this.lowered !== null) {
      // A snapshot element reads the body, then the plain text: the one put together for the body serves.
      if (lastPut.entry === this) return lastPut.plain;
      const plain = withCaseChanges(this.loweredText(), this.changes!);
      lastPut.entry = this;
      lastPut.plain = plain;
      return plain;
    }
    return plainOfRecord(this.meta);
  }

  /** Whether the plain text is empty, without putting it together. */
  get plainIsEmpty(): boolean {
    if (this.stored !== null) return this.stored === '';
    if (this.lowered !== null) return this.lowered === '';
    return plainOfRecord(this.meta) === '';
  }

  /**
   * Whether the plain text holds a character the pattern matches, without putting it together. Only
   * for characters that normalising never makes of another and changes only into such another
   * (capitals, surrogates): the text is then tested with its normalised form and the changed characters.
   */
  plainHolds(pattern: RegExp): boolean {
    if (this.stored !== null) return pattern.test(this.stored);
    if (this.lowered !== null) return pattern.test(originalsOf(this.changes!)) || pattern.test(this.loweredText());
    return pattern.test(plainOfRecord(this.meta));
  }

  /** The normalised plain text while it is kept ("speed" mode), made when first read; else null. */
  get normalized(): string | null {
    if (this.lowered !== null) return this.loweredText();
    if (this.stored === null) return null;
    const normalized = normalizeSearchText(this.stored);
    this.pack(this.stored, normalized);
    return normalized;
  }

  /** The normalised plain text when it is kept and already made, else null (nothing is made). */
  normalizedIfMade(): string | null {
    return this.lowered === null ? null : this.loweredText();
  }

  /**
   * The normalised form of the text when this entry keeps it as it is, else null: nothing is made
   * here, and a packed form is not unpacked (the caller reads the text itself then).
   */
  normalizedIfKept(plain: string): string | null {
    if (this.lowered === null || this.packed) return null;
    return plain.length === this.lowered.length && (this.stored === plain || this.plain === plain) ? this.lowered : null;
  }

  /**
   * Whether the normalised plain text holds the (normalised) needle; a packed text is searched as
   * it is kept, for the needle packed alike.
   */
  normalizedIncludes(needle: string): boolean {
    if (this.packed) {
      const packed = packedNeedle(needle);
      return packed !== null && this.lowered!.includes(packed);
    }
    return (this.normalized ?? normalizeSearchText(this.plain)).includes(needle);
  }

  /**
   * Keeps the texts in their lasting form now instead of when a search first reads them: the plain
   * text normalised and packed where it can be, and the record's body packed (`packed-body.ts`).
   * The index does so once the note's terms are made, so that the texts it was given (a snapshot's)
   * are let go note by note rather than kept beside their packed copies.
   */
  compact(): void {
    const plain = this.stored;
    if (plain !== null && this.lowered === null) this.pack(plain, normalizeSearchText(plain));
    const body = ownBody(this.meta);
    if (body === null) return;
    // The body from the plain text kept here where that holds it (it mostly does), else packed itself.
    const markup = this.lowered !== null && body !== '' ? markupOf(plain ?? this.plain, body) : null;
    if (markup === null) {
      packBody(this.meta);
      return;
    }
    this.markup = markup;
    bodyFrom(this.meta, this);
  }

  /** The record's body, put together from the plain text and its markup (only while the body is put together here). */
  body(): string {
    return withMarkup(this.plain, this.markup!);
  }

  /** The first `length` characters of the body, putting together no more of the plain text than those. */
  bodyHead(length: number): string {
    return withMarkup(this.plainHead(length), this.markup!, length);
  }

  /** Keeps the plain text (its normalised form made when first needed), or lets both go (null). */
  keep(plain: string | null): void {
    if (this.markup !== null) ownBodyAgain(this.meta);
    if (lastPut.entry === this) lastPut.entry = null;
    this.markup = null;
    this.stored = plain;
    this.lowered = null;
    this.packed = false;
    this.changes = null;
  }

  /** At least the first `length` characters of the plain text (all of it when shorter). */
  private plainHead(length: number): string {
    if (this.stored !== null || this.lowered === null) return this.plain.slice(0, length);
    const head = this.lowered.slice(0, length);
    return withCaseChanges(this.packed ? unpackOneByte(head) : head, this.changes!);
  }

  /** The normalised text as it reads, unpacked where it is kept packed. */
  private loweredText(): string {
    return this.packed ? unpackOneByte(this.lowered!) : this.lowered!;
  }

  /** Keeps the normalised text in place of the plain one (normalising keeps every offset). */
  private pack(plain: string, normalized: string): void {
    this.lowered = normalized;
    this.packed = false;
    // A length change cannot happen; were it to, the plain text is kept beside its normalised form.
    if (normalized.length !== plain.length) return;
    this.changes = caseChangesOf(plain, normalized);
    this.stored = null;
    const packed = packOneByte(normalized);
    if (packed !== null) {
      this.lowered = packed;
      this.packed = true;
    }
  }
}
