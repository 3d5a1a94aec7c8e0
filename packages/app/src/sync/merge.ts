/**
 * Text merging without a CRDT log: the minimal splice between two texts and the three-way line merge
 * against the last synchronised text, with its longest-common-subsequence line map.
 */

/** One splice in UTF-16 code units, the unit of the CRDT text. */
export interface TextSplice {
  at: number;
  remove: number;
  insert: string;
}

export interface MergeResult {
  /** True when nothing conflicted. */
  ok: boolean;
  text: string;
  /** Conflicting regions; each took mine's lines. */
  conflicts: number;
}

/** More lines than this in any of the three texts stops the line merge. */
export const MERGE_LINE_LIMIT = 5000;

/** The one splice that turns `before` into `after`: common prefix and suffix stay; null when equal. */
export function textSplice(before: string, after: string): TextSplice | null {
  if (before === after) return null;
  const shorter = Math.min(before.length, after.length);
  let at = 0;
  while (at < shorter && before.charCodeAt(at) === after.charCodeAt(at)) at++;
  let suffix = 0;
  const room = shorter - at;
  while (suffix < room && before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix)) {
    suffix++;
  }
  return { at, remove: before.length - at - suffix, insert: after.slice(at, after.length - suffix) };
}

/**
 * For each line of `a`, the index of its matching line in `b` along one longest common subsequence,
 * or -1. The table is (|a| + 1) × (|b| + 1) unsigned 32-bit cells, filled from the end.
 */
export function lcsLineMap(a: readonly string[], b: readonly string[]): Int32Array {
  const n = a.length;
  const m = b.length;
  const width = m + 1;
  const table = new Uint32Array((n + 1) * width);
  for (let i = n - 1; i >= 0; i--) {
    const row = i * width;
    const below = row + width;
    const line = a[i];
    for (let j = m - 1; j >= 0; j--) {
      table[row + j] = line === b[j] ? table[below + j + 1] + 1 : Math.max(table[below + j], table[row + j + 1]);
    }
  }
  const map = new Int32Array(n).fill(-1);
  let i = 0;
  let j = 0;
  while (i < n && j < m) {
    if (a[i] === b[j]) {
      map[i] = j;
      i++;
      j++;
    } else if (table[(i + 1) * width + j] >= table[i * width + j + 1]) i++;
    else j++;
  }
  return map;
}

function sameLines(a: readonly string[], b: readonly string[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * Merges mine and theirs against their common base, line by line. A region changed on one side
 * takes that side; changed alike on both, either; changed differently, it conflicts and keeps mine.
 */
export function mergeThreeWay(base: string, mine: string, theirs: string): MergeResult {
  if (mine === theirs || base === theirs) return { ok: true, text: mine, conflicts: 0 };
  if (base === mine) return { ok: true, text: theirs, conflicts: 0 };
  const b = base.split('\n');
  const m = mine.split('\n');
  const t = theirs.split('\n');
  if (b.length > MERGE_LINE_LIMIT || m.length > MERGE_LINE_LIMIT || t.length > MERGE_LINE_LIMIT) {
    return { ok: false, text: mine, conflicts: 1 };
  }
  const toMine = lcsLineMap(b, m);
  const toTheirs = lcsLineMap(b, t);
  const out: string[] = [];
  let conflicts = 0;
  let bi = 0;
  let mi = 0;
  let ti = 0;
  const gap = (bEnd: number, mEnd: number, tEnd: number) => {
    const bs = b.slice(bi, bEnd);
    const ms = m.slice(mi, mEnd);
    const ts = t.slice(ti, tEnd);
    if (sameLines(ms, ts) || sameLines(ts, bs)) out.push(...ms);
    else if (sameLines(ms, bs)) out.push(...ts);
    else {
      conflicts++;
      out.push(...ms);
    }
  };
  for (let k = 0; k < b.length; k++) {
    const inMine = toMine[k];
    const inTheirs = toTheirs[k];
    // A base line matched on both sides after the cursors is an anchor.
    if (inMine < mi || inTheirs < ti) continue;
    gap(k, inMine, inTheirs);
    out.push(b[k]);
    bi = k + 1;
    mi = inMine + 1;
    ti = inTheirs + 1;
  }
  gap(b.length, m.length, t.length);
  return { ok: conflicts === 0, text: out.join('\n'), conflicts };
}
