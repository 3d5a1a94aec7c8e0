/** Byte helpers shared by the stores, note encryption, import and synchronisation. */

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

/** The UTF-8 bytes of a text. */
export function utf8Encode(text: string): Uint8Array {
  return encoder.encode(text);
}

/** UTF-8 text of bytes: malformed bytes become U+FFFD, a leading byte-order mark is dropped. */
export function utf8Decode(bytes: Uint8Array): string {
  return decoder.decode(bytes);
}

export function concatBytes(...arrays: Uint8Array[]): Uint8Array {
  return joinBytes(arrays);
}

/** The pieces one after another in one array (a list of any length, unlike a spread call's arguments). */
export function joinBytes(arrays: readonly Uint8Array[]): Uint8Array {
  let length = 0;
  for (const array of arrays) length += array.length;
  const out = new Uint8Array(length);
  let offset = 0;
  for (const array of arrays) {
    out.set(array, offset);
    offset += array.length;
  }
  return out;
}

export function bytesEqual(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

const HEX = Array.from({ length: 256 }, (_, i) => i.toString(16).padStart(2, '0'));

/** Lower-case hexadecimal, two digits per byte. */
export function toHex(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i++) out += HEX[bytes[i]];
  return out;
}

/** Bytes from the cryptographic random source. */
export function randomBytes(n: number): Uint8Array {
  const out = new Uint8Array(n);
  // getRandomValues fills at most 65,536 bytes per call.
  for (let offset = 0; offset < n; offset += 65536) {
    crypto.getRandomValues(out.subarray(offset, Math.min(n, offset + 65536)));
  }
  return out;
}

/** Unsigned 32-bit FNV-1a; a text is hashed as its UTF-8 bytes. */
export function fnv1a32(input: string | Uint8Array): number {
  const bytes = typeof input === 'string' ? utf8Encode(input) : input;
  let hash = 2166136261;
  for (let i = 0; i < bytes.length; i++) {
    hash ^= bytes[i];
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}

function fnv1a32Reversed(bytes: Uint8Array): number {
  let hash = 2166136261;
  for (let i = bytes.length - 1; i >= 0; i--) {
    hash ^= bytes[i];
    hash = Math.imul(hash, 16777619);
  }
  return hash >>> 0;
}

/** Six hexadecimal digits mixing the forward and backward FNV-1a hashes with the length. */
export function shortContentHash(bytes: Uint8Array): string {
  const h1 = fnv1a32(bytes);
  const h2 = fnv1a32Reversed(bytes);
  const mixed = Math.imul((h2 ^ bytes.length) >>> 0, 2246822507) >>> 0;
  return ((h1 ^ mixed) >>> 0).toString(16).padStart(8, '0').slice(0, 6);
}

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const DECODE = new Int16Array(128).fill(-1);
for (let i = 0; i < ALPHABET.length; i++) DECODE[ALPHABET.charCodeAt(i)] = i;

/** Standard base64 with "=" padding. */
export function toBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  let chunk = '';
  for (let i = 0; i < bytes.length; i += 3) {
    const b0 = bytes[i];
    const b1 = i + 1 < bytes.length ? bytes[i + 1] : 0;
    const b2 = i + 2 < bytes.length ? bytes[i + 2] : 0;
    chunk += ALPHABET[b0 >> 2] + ALPHABET[((b0 & 3) << 4) | (b1 >> 4)];
    chunk += i + 1 < bytes.length ? ALPHABET[((b1 & 15) << 2) | (b2 >> 6)] : '=';
    chunk += i + 2 < bytes.length ? ALPHABET[b2 & 63] : '=';
    if (chunk.length >= 8192) {
      parts.push(chunk);
      chunk = '';
    }
  }
  parts.push(chunk);
  return parts.join('');
}

/**
 * Bytes of a base64 text. Characters outside the alphabet ("=", line breaks,
 * blanks) are dropped first; a lone final character gives nothing.
 */
export function fromBase64(text: string): Uint8Array {
  // Two passes over the text and none over a list of values: a resource of megabytes makes no garbage.
  let valid = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (code < 128 && DECODE[code] >= 0) valid++;
  }
  const rest = valid % 4;
  const out = new Uint8Array(Math.floor(valid / 4) * 3 + (rest === 3 ? 2 : rest === 2 ? 1 : 0));
  let o = 0;
  let group = 0;
  let held = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    const value = code < 128 ? DECODE[code] : -1;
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
  } else if (held === 2) {
    out[o++] = group >> 4;
  }
  return out;
}

/** 24 lower-case hexadecimal digits from 12 random bytes. */
export function randomHexId(): string {
  return toHex(randomBytes(12));
}

/** A sealed payload: at least 29 bytes, the first being 1. */
export function isSealedBlob(bytes: Uint8Array): boolean {
  return bytes.length >= 29 && bytes[0] === 1;
}
