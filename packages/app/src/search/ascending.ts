/**
 * Ascending numbers kept as a text (a note's term numbers, the offsets of its capitals): the step
 * from each number to the next, in groups of seven bits from the lowest, one character each (the
 * eighth bit set on all but the last). A text of characters below 256 takes a byte each, and such
 * steps mostly take one or two: far less than four bytes a number, and no typed array of its own.
 */

let coded = new Uint8Array(4096);
/** Codes per `String.fromCharCode` call: few enough for any engine's limit on arguments. */
const CHUNK = 8192;

export const NO_NUMBERS = '';

/** The ascending numbers as a text. */
export function codeAscending(ids: ArrayLike<number>): string {
  if (coded.length < ids.length * 5) coded = new Uint8Array(Math.max(ids.length * 5, coded.length * 2));
  let size = 0;
  let last = 0;
  for (let i = 0; i < ids.length; i++) {
    let step = ids[i] - last;
    last = ids[i];
    for (; step >= 0x80; step >>>= 7) coded[size++] = (step & 0x7f) | 0x80;
    coded[size++] = step;
  }
  let out = '';
  for (let at = 0; at < size; at += CHUNK) out += String.fromCharCode.apply(null, coded.subarray(at, Math.min(size, at + CHUNK)) as unknown as number[]);
  return out;
}

/** Calls back with each number of the text, in order. */
export function eachAscending(text: string, visit: (id: number) => void): void {
  let id = 0;
  for (let at = 0; at < text.length; ) {
    let step = 0;
    let shift = 0;
    let code: number;
    do {
      code = text.charCodeAt(at++);
      step |= (code & 0x7f) << shift;
      shift += 7;
    } while (code >= 0x80);
    id += step;
    visit(id);
  }
}
