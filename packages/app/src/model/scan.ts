/**
 * Linear-time scanning helpers. Every pattern over note text is matched by
 * hand with these, so that no input (long lines, thousands of unclosed
 * brackets or markers) can make a match backtrack over the text again.
 */

/**
 * Finds the next occurrence of a needle at or after a position, for
 * positions that never decrease: each part of the text is searched once.
 */
export class ForwardFinder {
  private last = -2;
  private lastFrom = -1;

  constructor(
    private readonly text: string,
    private readonly needle: string,
  ) {}

  next(from: number): number {
    if (this.last === -1 && from >= this.lastFrom) return -1;
    if (this.last >= from && from >= this.lastFrom) return this.last;
    this.lastFrom = from;
    this.last = this.text.indexOf(this.needle, from);
    return this.last;
  }
}

/** Like ForwardFinder, for the next code unit that passes a test. */
export class ForwardClassFinder {
  private last = -2;
  private lastFrom = -1;

  constructor(
    private readonly text: string,
    private readonly test: (code: number) => boolean,
  ) {}

  /** The position of the next passing code unit, or the text's length when there is none. */
  next(from: number): number {
    if (this.last >= from && from >= this.lastFrom) return this.last;
    let i = from;
    const { text, test } = this;
    while (i < text.length && !test(text.charCodeAt(i))) i++;
    this.lastFrom = from;
    this.last = i;
    return i;
  }
}

export function isWhitespaceCode(code: number): boolean {
  return (
    code === 0x20 ||
    (code >= 0x09 && code <= 0x0d) ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** Sorted, merged [start, end) ranges answering whether a position lies in one of them. */
export class RangeSet {
  private readonly starts: number[] = [];
  private readonly ends: number[] = [];

  constructor(ranges: [number, number][]) {
    const sorted = ranges.filter(([s, e]) => e > s).sort((a, b) => a[0] - b[0]);
    for (const [s, e] of sorted) {
      const n = this.starts.length;
      if (n > 0 && s <= this.ends[n - 1]) {
        if (e > this.ends[n - 1]) this.ends[n - 1] = e;
      } else {
        this.starts.push(s);
        this.ends.push(e);
      }
    }
  }

  get size(): number {
    return this.starts.length;
  }

  contains(position: number): boolean {
    let lo = 0;
    let hi = this.starts.length - 1;
    while (lo <= hi) {
      const mid = (lo + hi) >> 1;
      if (this.starts[mid] > position) hi = mid - 1;
      else if (this.ends[mid] <= position) lo = mid + 1;
      else return true;
    }
    return false;
  }
}

/** Calls back with each line of a text split at "\n": its start, its end (before the "\n"). */
export function forEachLine(text: string, visit: (start: number, end: number) => void): void {
  let start = 0;
  for (;;) {
    const nl = text.indexOf('\n', start);
    const end = nl < 0 ? text.length : nl;
    visit(start, end);
    if (nl < 0) return;
    start = nl + 1;
  }
}
