/**
 * Unicode classes of code points as the note model reads them: letters
 * (general category L) and digits (category N). A table covers the Basic
 * Multilingual Plane; a surrogate pair is judged by a pattern, a lone
 * surrogate is neither. Scanning with the table instead of patterns with
 * property classes keeps the extractions fast in every script engine.
 */

export const LETTER = 1;
export const DIGIT = 2;
/** Set beside a class when the code point takes two code units (a surrogate pair). */
export const PAIR = 4;

const ASTRAL_LETTER = /^\p{L}$/u;
const ASTRAL_DIGIT = /^\p{N}$/u;

let bmp: Uint8Array | null = null;

/** Marks every code unit of the plane that a pattern matches; surrogates stand in as blanks. */
function markAll(table: Uint8Array, others: RegExp, bit: number): void {
  const chunk = 4096;
  for (let from = 0; from < 0x10000; from += chunk) {
    const codes = new Uint16Array(chunk);
    for (let k = 0; k < chunk; k++) {
      const c = from + k;
      codes[k] = c >= 0xd800 && c <= 0xdfff ? 0x20 : c;
    }
    // Each replaced code unit stays one unit long, so positions keep their code.
    const kept = String.fromCharCode(...codes).replace(others, ' ');
    for (let k = 0; k < chunk; k++) {
      const c = from + k;
      if (kept.charCodeAt(k) === c && c !== 0x20) table[c] |= bit;
    }
  }
}

function bmpClasses(): Uint8Array {
  if (bmp !== null) return bmp;
  const table = new Uint8Array(0x10000);
  markAll(table, /\P{L}/gu, LETTER);
  markAll(table, /\P{N}/gu, DIGIT);
  return (bmp = table);
}

function pairClass(pair: string): number {
  return PAIR | (ASTRAL_LETTER.test(pair) ? LETTER : 0) | (ASTRAL_DIGIT.test(pair) ? DIGIT : 0);
}

/** The class of the code point that starts at a position: LETTER, DIGIT, with PAIR for two units; 0 past the end. */
export function classAt(text: string, at: number): number {
  const code = text.charCodeAt(at);
  if (code < 0xd800 || code > 0xdfff) return (bmp ?? bmpClasses())[code];
  // Past the end (NaN) and a lone low surrogate are neither.
  if (!(code <= 0xdbff)) return 0;
  const low = text.charCodeAt(at + 1);
  return low >= 0xdc00 && low <= 0xdfff ? pairClass(text.slice(at, at + 2)) : 0;
}

/** The class of the code point that ends just before a position (without PAIR); 0 at the start. */
export function classBefore(text: string, at: number): number {
  if (at <= 0) return 0;
  const code = text.charCodeAt(at - 1);
  if (code < 0xd800 || code > 0xdfff) return (bmp ?? bmpClasses())[code];
  if (code < 0xdc00 || at < 2) return 0;
  const high = text.charCodeAt(at - 2);
  return high >= 0xd800 && high <= 0xdbff ? pairClass(text.slice(at - 2, at)) & ~PAIR : 0;
}
