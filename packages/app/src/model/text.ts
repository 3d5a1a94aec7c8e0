/** Small text helpers of the note model. */
import { DIGIT, LETTER, PAIR, classAt } from './chars';
import type { WordToken } from './types';

/** The one normal form of tags, search terms and link keys: lower case, "ё" read as "е". */
export function normalizeTerm(text: string): string {
  const lower = text.toLowerCase();
  return lower.includes('ё') ? lower.replace(/ё/g, 'е') : lower;
}

/** Every maximal run of letters, digits and "_", normalised, with its offsets. */
export function wordTokens(text: string): WordToken[] {
  const out: WordToken[] = [];
  const n = text.length;
  let at = 0;
  // "_" is read as a letter: it joins words as letters and digits do.
  while (at < n) {
    let c = text.charCodeAt(at) === 0x5f ? LETTER : classAt(text, at);
    if (!(c & (LETTER | DIGIT))) {
      at += c & PAIR ? 2 : 1;
      continue;
    }
    const start = at;
    do {
      at += c & PAIR ? 2 : 1;
      c = text.charCodeAt(at) === 0x5f ? LETTER : classAt(text, at);
    } while (c & (LETTER | DIGIT));
    out.push({ term: normalizeTerm(text.slice(start, at)), start, end: at });
  }
  return out;
}

/** 1 for each code unit that is part of a word (see `countWords`), else 0. */
const WORD_CODES = new Uint8Array(0x10000);
WORD_CODES.fill(1, 0x30, 0x3a);
WORD_CODES.fill(1, 0x41, 0x5b);
WORD_CODES.fill(1, 0x61, 0x7b);
WORD_CODES[0x5f] = 1;
WORD_CODES.fill(1, 0xc0);

/**
 * Words: maximal runs of ASCII letters and digits, "_", and every code unit
 * from U+00C0 up (so Cyrillic words, a free-standing long dash and an emoji count).
 */
export function countWords(text: string): number {
  // A word begins where a word unit follows a unit that is not one.
  let count = 0;
  let inWord = 0;
  for (let i = 0; i < text.length; i++) {
    const word = WORD_CODES[text.charCodeAt(i)];
    count += word & (inWord ^ 1);
    inWord = word;
  }
  return count;
}

/** The text cut to max characters, back to the last blank when it lies past 60 %, with "…". */
export function truncateAtWord(text: string, max: number): string {
  if (text.length <= max) return text;
  let cut = text.slice(0, max);
  const blank = cut.lastIndexOf(' ');
  if (blank > max * 0.6) cut = cut.slice(0, blank);
  return `${cut.trimEnd()}…`;
}

/** The UTC calendar date of a timestamp, year-month-day. */
export function isoDate(ms: number): string {
  const date = new Date(ms);
  return Number.isNaN(date.getTime()) ? '' : date.toISOString().slice(0, 10);
}

export function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

/** The owner key of a vault: the account e-mail trimmed and lower-cased, "local" without one. */
export function ownerKeyOf(email: string | null | undefined): string {
  const key = (email ?? '').trim().toLowerCase();
  return key === '' ? 'local' : key;
}

/** A link destination: in angle brackets when it holds whitespace or one of ( ) < >. */
export function markdownLinkTarget(path: string): string {
  return /[\s()<>]/.test(path) ? `<${path}>` : path;
}

/** Extensions of images, compared in any letter case. */
export const imageExtensions: readonly string[] = Object.freeze([
  'png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'avif', 'heic',
]);

const IMAGE_SUFFIX = new RegExp(`\\.(?:${imageExtensions.join('|')})$`, 'i');

/** The part before the first "?" ends with an image extension. */
export function isImagePath(target: string): boolean {
  const q = target.indexOf('?');
  return IMAGE_SUFFIX.test(q < 0 ? target : target.slice(0, q));
}

/** The target begins with a URL scheme and ":". */
export function hasUrlScheme(target: string): boolean {
  return /^[A-Za-z][A-Za-z0-9+.-]*:/.test(target);
}
