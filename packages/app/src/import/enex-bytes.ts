/**
 * A note element of an Evernote export read from the file's bytes without turning its attachments
 * into text: the base64 content of each resource's data element is cut out of the note's text and
 * decoded straight from the bytes when it is asked for. A file is mostly such base64, so a note's
 * text is then a small fraction of the note, and an attachment's bytes can be made again from the
 * file at any time.
 *
 * The cut text finds the same elements the whole text would: a data content is cut only when it is
 * base64 letters and ASCII white space alone (no "<" or ">" in it, nothing a decoder could read
 * differently), and a note whose tags hold anything this reading cannot judge byte by byte (white
 * space outside ASCII where a tag may have it) is left whole.
 */

const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
const ascii = (text: string) => [...text].map((ch) => ch.charCodeAt(0));
const RESOURCE_OPEN = ascii('<resource>');
const RESOURCE_CLOSE = ascii('</resource');
const DATA_OPEN = ascii('<data');
const DATA_CLOSE = ascii('</data');
const CONTENT_OPEN = ascii('<content');
const CONTENT_CLOSE = ascii('</content');
const GT = 0x3e;
const SLASH = 0x2f;
/** Data contents shorter than this stay in the text: cutting them saves nothing. */
const MIN_CUT = 64;

const BASE64 = new Int16Array(256).fill(-1);
for (const [i, code] of ascii('ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/').entries()) BASE64[code] = i;

/** ASCII white space as a pattern's "\s" reads it. */
const isSpace = (byte: number) => byte === 0x20 || (byte >= 0x09 && byte <= 0x0d);

/** Where the needle starts at or after `from` with all of it before `end`; -1 when nowhere. */
export function indexIn(bytes: Uint8Array, needle: readonly number[], from: number, end: number): number {
  for (let at = bytes.indexOf(needle[0], from); at >= 0 && at + needle.length <= end; at = bytes.indexOf(needle[0], at + 1)) {
    let i = 1;
    while (i < needle.length && bytes[at + i] === needle[i]) i++;
    if (i === needle.length) return at;
  }
  return -1;
}

/** Thrown when a note holds what this reading cannot judge: the note is then read whole. */
class Unsure extends Error {}

/** The nearest closing tag ("</name", white space, ">") from `from` before `end`, or null. */
function closingTag(bytes: Uint8Array, needle: readonly number[], from: number, end: number): { start: number; end: number } | null {
  for (let at = indexIn(bytes, needle, from, end); at >= 0; at = indexIn(bytes, needle, at + 1, end)) {
    let i = at + needle.length;
    while (i < end && isSpace(bytes[i])) i++;
    if (i < end && bytes[i] >= 0x80) throw new Unsure();
    if (i < end && bytes[i] === GT) return { start: at, end: i + 1 };
  }
  return null;
}

/**
 * The content of the first element of the name (its opening tag with any attributes) between `from`
 * and `end`, as the text's own search finds it; null when there is none or it is empty.
 */
function elementContent(bytes: Uint8Array, open: readonly number[], closing: readonly number[], from: number, end: number): { start: number; end: number } | null {
  for (let at = indexIn(bytes, open, from, end); at >= 0; at = indexIn(bytes, open, at + 1, end)) {
    const nextAt = at + open.length;
    if (nextAt >= end) continue;
    const next = bytes[nextAt];
    let contentStart: number;
    if (next === GT) contentStart = nextAt + 1;
    else if (isSpace(next) || next === SLASH) {
      const gt = bytes.indexOf(GT, nextAt);
      if (gt < 0 || gt >= end) return null;
      if (bytes[gt - 1] === SLASH) return null;
      contentStart = gt + 1;
    } else if (next >= 0x80) throw new Unsure();
    else continue;
    const close = closingTag(bytes, closing, contentStart, end);
    return close === null ? null : { start: contentStart, end: close.start };
  }
  return null;
}

function isBase64Text(bytes: Uint8Array, start: number, end: number): boolean {
  for (let i = start; i < end; i++) {
    const byte = bytes[i];
    if (BASE64[byte] < 0 && byte !== 0x3d && !isSpace(byte)) return false;
  }
  return true;
}

/** A buffer that decoded bytes may go to when they are only looked at and let go at once. */
export interface Scratch {
  buffer: Uint8Array;
}

/**
 * Base64 read straight from bytes, every byte outside the alphabet passed over (as `fromBase64` does
 * for a text). With `scratch` the bytes go to its buffer (grown when too small) and are good only
 * until the next decoding into it.
 */
export function base64BytesDecoded(bytes: Uint8Array, start: number, end: number, scratch?: Scratch): Uint8Array {
  let valid = 0;
  for (let i = start; i < end; i++) if (BASE64[bytes[i]] >= 0) valid++;
  const rest = valid % 4;
  const size = Math.floor(valid / 4) * 3 + (rest === 3 ? 2 : rest === 2 ? 1 : 0);
  if (scratch !== undefined && scratch.buffer.length < size) scratch.buffer = new Uint8Array(Math.max(size, 2 * scratch.buffer.length));
  const out = scratch === undefined ? new Uint8Array(size) : scratch.buffer.subarray(0, size);
  let o = 0;
  let group = 0;
  let held = 0;
  for (let i = start; i < end; i++) {
    const value = BASE64[bytes[i]];
    if (value < 0) continue;
    group = (group << 6) | value;
    if (++held === 4) {
      out[o++] = group >> 16;
      out[o++] = (group >> 8) & 255;
      out[o++] = group & 255;
      group = 0;
      held = 0;
    }
  }
  if (held === 3) {
    out[o++] = group >> 10;
    out[o++] = (group >> 2) & 255;
  } else if (held === 2) out[o++] = group >> 4;
  return out;
}

/** A note's text with its resources' base64 cut out, and where in that text each cut one stood. */
export interface CutNote {
  text: string;
  /** By the position of the (now empty) data content in `text`: makes that resource's bytes. */
  cuts: Map<number, CutBytes>;
}

/** Makes a cut resource's bytes, anew or into a scratch buffer. */
export type CutBytes = (scratch?: Scratch) => Uint8Array;

function loaderOf(bytes: Uint8Array, start: number, end: number): CutBytes {
  return (scratch) => base64BytesDecoded(bytes, start, end, scratch);
}

/**
 * The note element at `start`…`end` of the file's bytes, its resources' base64 cut out; null when
 * the note has nothing to cut or holds what cannot be judged byte by byte (then it is read whole).
 */
export function cutNote(bytes: Uint8Array, start: number, end: number): CutNote | null {
  const spans: { start: number; end: number }[] = [];
  try {
    // The note's content is read as text whatever it holds: nothing inside it is cut.
    const content = elementContent(bytes, CONTENT_OPEN, CONTENT_CLOSE, start, end);
    const inContent = (at: number) => content !== null && at >= content.start && at < content.end;
    for (let at = indexIn(bytes, RESOURCE_OPEN, start, end); at >= 0; ) {
      const contentStart = at + RESOURCE_OPEN.length;
      const close = closingTag(bytes, RESOURCE_CLOSE, contentStart, end);
      if (close === null) break;
      const data = elementContent(bytes, DATA_OPEN, DATA_CLOSE, contentStart, close.start);
      if (data !== null && data.end - data.start >= MIN_CUT && !inContent(data.start) && !inContent(data.end - 1) && isBase64Text(bytes, data.start, data.end)) {
        spans.push(data);
      }
      at = indexIn(bytes, RESOURCE_OPEN, close.end, end);
    }
  } catch (error) {
    if (error instanceof Unsure) return null;
    throw error;
  }
  if (spans.length === 0) return null;
  const parts: string[] = [];
  const cuts = new Map<number, CutBytes>();
  let length = 0;
  let from = start;
  for (const span of spans) {
    // Each piece ends and starts at an ASCII byte, so decoding the pieces apart gives what decoding the whole gives.
    const part = decoder.decode(bytes.subarray(from, span.start));
    parts.push(part);
    length += part.length;
    cuts.set(length, loaderOf(bytes, span.start, span.end));
    from = span.end;
  }
  parts.push(decoder.decode(bytes.subarray(from, end)));
  return { text: parts.join(''), cuts };
}
