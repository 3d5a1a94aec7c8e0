/**
 * Texts kept at one byte per character. The engine keeps a text of Latin-1 characters at a byte
 * each and any other at two; a Russian text is mostly made of the 64 letters "А"…"я", which here
 * take the places of the Latin-1 letters "À"…"ÿ", while "Ё", "ё" and a few common punctuation marks
 * take those of the control characters U+0080…U+009F. A text is packed only where none of those
 * places is taken by a character of its own and every other character fits a byte, so the packing
 * is one to one and keeps every offset: a needle packed the same way is found at the same offsets.
 */

/** "Ё", "ё" and punctuation of Russian texts beyond Latin-1, each given a control character's place. */
const MARKS = '\u0401\u0451\u2014\u2013\u2026\u201c\u201d\u201e\u2018\u2019\u2022\u2116\u2011\u2212';
/** "А"…"я" take the places from here on. */
const LETTERS_AT = 0xc0;

/** Packed place of each UTF-16 code (0: the code stays as it is; -1: the text cannot be packed). */
const PLACE = new Int16Array(65536).fill(-1);
/** The character of each packed place. */
const CHARACTER = new Uint16Array(256);
for (let c = 0; c < 256; c++) {
  PLACE[c] = c >= 0x80 && c < 0xa0 ? -1 : c >= LETTERS_AT ? -1 : 0;
  CHARACTER[c] = c;
}
for (let i = 0; i < 64; i++) {
  PLACE[0x410 + i] = LETTERS_AT + i;
  CHARACTER[LETTERS_AT + i] = 0x410 + i;
}
for (let i = 0; i < MARKS.length; i++) {
  PLACE[MARKS.charCodeAt(i)] = 0x80 + i;
  CHARACTER[0x80 + i] = MARKS.charCodeAt(i);
}

let codes = new Uint8Array(4096);
let wide = new Uint16Array(4096);
/** Codes per `String.fromCharCode` call: few enough for any engine's limit on arguments. */
const CHUNK = 8192;
/** Decodes the codes as they lie in memory: the machine's order of bytes is little-endian nearly everywhere. */
const utf16 = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1 ? new TextDecoder('utf-16le', { ignoreBOM: true }) : null;

/**
 * The text of one-byte codes (a string made of codes up to 255 is kept at a byte each). The codes go
 * as arguments, not spread: spreading a typed array walks it as an iterator, several times slower.
 */
function textOfBytes(bytes: Uint8Array): string {
  if (bytes.length <= CHUNK) return String.fromCharCode.apply(null, bytes as unknown as number[]);
  let out = '';
  for (let at = 0; at < bytes.length; at += CHUNK) out += String.fromCharCode.apply(null, bytes.subarray(at, at + CHUNK) as unknown as number[]);
  return out;
}

/**
 * The text packed at one byte per character, or null where that gains nothing (a text of Latin-1
 * alone is kept at a byte already) or cannot be done one to one.
 */
export function packOneByte(text: string): string | null {
  const n = text.length;
  if (codes.length < n) codes = new Uint8Array(Math.max(n, codes.length * 2));
  let gains = false;
  for (let i = 0; i < n; i++) {
    const code = text.charCodeAt(i);
    const place = PLACE[code];
    if (place === 0) codes[i] = code;
    else if (place < 0) return null;
    else {
      codes[i] = place;
      gains = true;
    }
  }
  return gains ? textOfBytes(codes.subarray(0, n)) : null;
}

/** The text again, from its packed form. */
export function unpackOneByte(packed: string): string {
  const n = packed.length;
  if (wide.length < n) wide = new Uint16Array(Math.max(n, wide.length * 2));
  for (let i = 0; i < n; i++) wide[i] = CHARACTER[packed.charCodeAt(i)];
  if (utf16 !== null) return utf16.decode(wide.subarray(0, n));
  let out = '';
  for (let at = 0; at < n; at += CHUNK) out += String.fromCharCode.apply(null, wide.subarray(at, Math.min(n, at + CHUNK)) as unknown as number[]);
  return out;
}

const needles = new Map<string, string | null>();

/**
 * A needle as it would stand in a packed text, or null when it holds a character no packed text
 * holds (it then occurs in none). The last few needles are remembered: a search asks for the same
 * ones of many notes.
 */
export function packedNeedle(needle: string): string | null {
  const known = needles.get(needle);
  if (known !== undefined) return known;
  let out: string | null = '';
  for (let i = 0; i < needle.length; i++) {
    const code = needle.charCodeAt(i);
    const place = PLACE[code];
    if (place < 0) {
      out = null;
      break;
    }
    out += String.fromCharCode(place === 0 ? code : place);
  }
  if (needles.size >= 64) needles.clear();
  needles.set(needle, out);
  return out;
}
