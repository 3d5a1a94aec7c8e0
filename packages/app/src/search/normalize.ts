/** Search normalisation that keeps every offset: lower case and "ё" as "е", length unchanged. */

/**
 * Lower-cases the text and folds "ё" into "е" without changing its length,
 * so an offset in the result is the same offset in the text. Code points
 * whose lower case has another length stay as they are.
 */
export function normalizeSearchText(text: string): string {
  const lower = text.toLowerCase();
  if (lower.length === text.length) return lower.includes('ё') ? lower.replace(/ё/g, 'е') : lower;
  let out = '';
  for (const ch of text) {
    const low = ch.toLowerCase();
    out += low.length === ch.length ? low : ch;
  }
  return out.replace(/ё/g, 'е');
}

const WORD_CHARACTER = /[\p{L}\p{N}_]/u;
const wordTable = new Uint8Array(65536);
let wordTableReady = false;

function buildWordTable(): void {
  for (let c = 0; c < 65536; c++) {
    if (c >= 0xd800 && c <= 0xdfff) continue;
    if (WORD_CHARACTER.test(String.fromCharCode(c))) wordTable[c] = 1;
  }
  wordTableReady = true;
}

/** The word-character table of the Basic Multilingual Plane (1 for a letter, digit or "_"). */
export function bmpWordTable(): Uint8Array {
  if (!wordTableReady) buildWordTable();
  return wordTable;
}

/** Characters whose lower case depends on their neighbours or has another length: such texts are normalised whole. */
const UNFOLDABLE = /[\u0130\u03a3\ud800-\udfff]/;
/**
 * A walk over the characters of the Basic Multilingual Plane that can stop at a deadline and go on
 * later, for tables made in background steps.
 */
export class PlaneWalk {
  private next = 0;

  constructor(private readonly visit: (code: number) => void) {}

  /** Visits characters in order until the deadline; true once every one is visited. */
  run(deadline = Number.POSITIVE_INFINITY): boolean {
    while (this.next < 65536) {
      const end = Math.min(65536, this.next + 2048);
      for (let c = this.next; c < end; c++) this.visit(c);
      this.next = end;
      if (deadline !== Number.POSITIVE_INFINITY && performance.now() >= deadline) break;
    }
    return this.next >= 65536;
  }
}

let foldTable: Uint16Array | null = null;
let foldMaking: { table: Uint16Array; walk: PlaneWalk } | null = null;

/**
 * Per character of the Basic Multilingual Plane: its code in
 * `normalizeSearchText`, when that is a word character, else 0.
 */
export function bmpWordFoldTable(): Uint16Array {
  if (foldTable === null) makeFoldTable();
  return foldTable!;
}

/** Goes on making the fold table until the deadline; true once it is whole. */
export function makeFoldTable(deadline?: number): boolean {
  if (foldTable !== null) return true;
  if (foldMaking === null) {
    const words = bmpWordTable();
    const table = new Uint16Array(65536);
    const walk = new PlaneWalk((c) => {
      if (c >= 0xd800 && c <= 0xdfff) return;
      const folded = normalizeSearchText(String.fromCharCode(c));
      if (folded.length === 1 && words[folded.charCodeAt(0)] === 1) table[c] = folded.charCodeAt(0);
    });
    foldMaking = { table, walk };
  }
  if (!foldMaking.walk.run(deadline)) return false;
  foldTable = foldMaking.table;
  foldMaking = null;
  return true;
}

/** Whether `normalizeSearchText` of the text is the text folded character by character with `bmpWordFoldTable`. */
export function foldsByCharacter(text: string): boolean {
  return !UNFOLDABLE.test(text);
}

/** Whether the code point starting at a position is a letter, a digit or "_". */
export function isWordCharAt(text: string, index: number): boolean {
  if (!wordTableReady) buildWordTable();
  const code = text.charCodeAt(index);
  if (Number.isNaN(code)) return false;
  if (code < 0xd800 || code > 0xdfff) return wordTable[code] === 1;
  const point = text.codePointAt(index);
  if (point === undefined || point === code) {
    // A low surrogate: judge the pair it ends.
    const before = text.codePointAt(index - 1);
    return before !== undefined && before > 0xffff && WORD_CHARACTER.test(String.fromCodePoint(before));
  }
  return WORD_CHARACTER.test(String.fromCodePoint(point));
}
