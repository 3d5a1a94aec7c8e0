/**
 * A note's body told by its plain text. The plain text is the body with pieces taken out (the front
 * matter, markers, link targets, fence lines) and nothing else changed, so the body is the plain
 * text with those pieces put back where they stood: an index that keeps the plain text keeps the
 * body for the price of its markup.
 */
import { packOneByte, unpackOneByte } from './one-byte';

/** What a body holds beyond its plain text. */
export interface Markup {
  /**
   * Per piece, in order: how far past the last piece's place in the plain text it stands, then its
   * length, each in groups of seven bits from the lowest, one character each (the eighth bit set on
   * all but the last): a text of characters below 256 costs a byte each, and pieces mostly take two.
   */
  readonly places: string;
  /** The pieces' characters one after another, packed at a byte each where `packed` says so. */
  readonly text: string;
  readonly packed: boolean;
}

let removed = new Uint16Array(4096);
let pieces = new Int32Array(512);
let coded = new Uint8Array(1024);
/** Codes per `String.fromCharCode` call: few enough for any engine's limit on arguments. */
const CHUNK = 8192;

/** A string of its own made of the codes: never a slice of the body, which an engine may keep as a view of it. */
function textOfCodes(codes: Uint16Array | Uint8Array): string {
  let out = '';
  for (let at = 0; at < codes.length; at += CHUNK) out += String.fromCharCode.apply(null, codes.subarray(at, at + CHUNK) as unknown as number[]);
  return out;
}

/**
 * The pieces the body holds beyond the plain text, or null when the plain text is not the body with
 * pieces taken out. The texts are matched from their ends: what stands before the plain text's
 * first character (the front matter) is one piece, and the markup around a word goes with it.
 */
export function markupOf(plain: string, body: string): Markup | null {
  if (plain.length > body.length) return null;
  if (removed.length < body.length - plain.length) removed = new Uint16Array(Math.max(body.length - plain.length, removed.length * 2));
  let j = plain.length - 1;
  let taken = 0;
  let count = 0;
  for (let i = body.length - 1; i >= 0; ) {
    const code = body.charCodeAt(i);
    if (j >= 0 && code === plain.charCodeAt(j)) {
      i--;
      j--;
      continue;
    }
    // A piece: the characters down to the next that the plain text goes on with, stored backwards for now.
    const end = taken;
    while (i >= 0 && (j < 0 || body.charCodeAt(i) !== plain.charCodeAt(j))) removed[taken++] = body.charCodeAt(i--);
    if (pieces.length < count * 2 + 2) {
      const grown = new Int32Array(pieces.length * 2);
      grown.set(pieces);
      pieces = grown;
    }
    pieces[count * 2] = j + 1;
    pieces[count * 2 + 1] = taken - end;
    count++;
  }
  if (j >= 0) return null;
  // Into reading order: the pieces from the first, each piece's characters from its first.
  if (coded.length < count * 10) coded = new Uint8Array(Math.max(count * 10, coded.length * 2));
  let size = 0;
  const put = (value: number) => {
    for (; value >= 0x80; value >>>= 7) coded[size++] = (value & 0x7f) | 0x80;
    coded[size++] = value;
  };
  let last = 0;
  for (let k = count - 1; k >= 0; k--) {
    put(pieces[k * 2] - last);
    put(pieces[k * 2 + 1]);
    last = pieces[k * 2];
  }
  const places = textOfCodes(coded.subarray(0, size));
  const codes = removed.subarray(0, taken).reverse();
  const text = textOfCodes(codes);
  const packedText = packOneByte(text);
  return packedText === null ? { places, text, packed: false } : { places, text: packedText, packed: true };
}

/**
 * The body again, or its first `limit` characters: the plain text (or a part of it at least as
 * long as that) with the pieces put back.
 */
export function withMarkup(plain: string, markup: Markup, limit = Number.POSITIVE_INFINITY): string {
  const { places } = markup;
  const text = markup.packed ? unpackOneByte(markup.text) : markup.text;
  const parts: string[] = [];
  let length = 0;
  let from = 0;
  let at = 0;
  let read = 0;
  const next = () => {
    let value = 0;
    for (let shift = 0; ; shift += 7) {
      const code = places.charCodeAt(read++);
      value += (code & 0x7f) * 2 ** shift;
      if (code < 0x80) return value;
    }
  };
  while (read < places.length && length < limit) {
    const place = from + next();
    const size = next();
    parts.push(plain.slice(from, place), text.slice(at, at + size));
    length += place - from + size;
    from = place;
    at += size;
  }
  if (length < limit) parts.push(plain.slice(from));
  const body = parts.join('');
  return body.length > limit ? body.slice(0, limit) : body;
}
