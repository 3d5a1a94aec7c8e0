import { SearchQuery } from '@codemirror/search';
import type { ChangeSet, EditorState, Text } from '@codemirror/state';

/**
 * The start of every match of one query in one document, kept across edits: a change rescans only
 * the stretch it touched, widened by the query's length less one, the most a match meeting the
 * change can reach beyond it, so typing in a long note with a short
 * query open costs a small window, not a walk of the whole text.
 */
export class MatchIndex {
  private constructor(
    readonly query: SearchQuery,
    readonly doc: Text,
    readonly starts: number[],
  ) {}

  static build(query: SearchQuery, state: EditorState): MatchIndex {
    return new MatchIndex(query, state.doc, query.valid ? scan(query, state, 0, state.doc.length) : []);
  }

  /** The index for `state`, reusing this one when only the document moved on by `changes`. */
  update(query: SearchQuery, state: EditorState, changes: ChangeSet | null): MatchIndex {
    if (!query.eq(this.query)) return MatchIndex.build(query, state);
    if (state.doc === this.doc) return this;
    if (!changes || !query.valid) return MatchIndex.build(query, state);
    const length = Math.max(1, query.search.length);
    const touched: [number, number][] = [];
    const windows: [number, number][] = [];
    changes.iterChangedRanges((fromA, toA, fromB, toB) => {
      touched.push([fromA, toA]);
      windows.push([Math.max(0, fromB - length + 1), Math.min(state.doc.length, toB + length - 1)]);
    });
    // A match survives when it neither meets a replaced stretch nor has text inserted inside it.
    let starts = this.starts
      .filter((pos) => touched.every(([fromA, toA]) => !(pos < toA && pos + length > fromA)))
      .map((pos) => changes.mapPos(pos, 1));
    for (const [from, to] of windows) starts = merge(starts, scan(query, state, from, to));
    return new MatchIndex(query, state.doc, starts);
  }

  /** The 1-based number of the first match starting at or after `pos`, else the last one. */
  current(pos: number): number {
    let low = 0;
    let high = this.starts.length;
    while (low < high) {
      const mid = (low + high) >> 1;
      if (this.starts[mid]! < pos) low = mid + 1;
      else high = mid;
    }
    return low < this.starts.length ? low + 1 : this.starts.length;
  }
}

/** The starts of the matches lying wholly in from..to, as the query's own cursor finds them. */
function scan(query: SearchQuery, state: EditorState, from: number, to: number): number[] {
  if (query.literal && !query.regexp && !query.wholeWord && !query.search.includes('\n')) {
    // Line by line: the lines are flat strings, while a slice of the whole text is a rope that
    // answers each character slowly. A query without a line break never spans two lines.
    const fast: number[] = [];
    let pos = from;
    let whole = true;
    for (const iter = state.doc.iterRange(from, to); whole && !iter.next().done; pos += iter.value.length) {
      if (!iter.lineBreak) whole = literalStarts(query, iter.value, pos, fast) !== null;
    }
    if (whole) return fast;
  }
  const cursor = query.getCursor(state, from, to);
  const starts: number[] = [];
  for (let next = cursor.next(); !next.done; next = cursor.next()) starts.push(next.value.from);
  return starts;
}

const WIDENS = 0xffff;

/** Per code unit of the first plane, its lowered form when that is one unit; WIDENS when it is more. */
let lowered: Uint16Array | null = null;

function loweringTable(): Uint16Array {
  if (lowered) return lowered;
  lowered = new Uint16Array(0x10000);
  for (let code = 0; code < 0x10000; code++) {
    const char = String.fromCharCode(code);
    const lower = code >= 0xd800 && code < 0xe000 ? char : char.toLowerCase();
    lowered[code] = lower.length === 1 ? lower.charCodeAt(0) : WIDENS;
  }
  return lowered;
}

/**
 * The non-overlapping starts of a literal query in `text` (at `offset` in the note), added to
 * `starts`. A case-blind
 * query compares the text's characters lowered one at a time, as the query's cursor does, through a
 * table instead of lowering strings (slow in long texts beyond Latin-1). Null where only the cursor
 * gives the same matches: a query beyond the first plane, or a text holding a character that lowers
 * to two.
 */
export function literalStarts(query: SearchQuery, text: string, offset: number, starts: number[] = []): number[] | null {
  const needle = query.caseSensitive ? query.search : query.search.toLowerCase();
  if (/[\ud800-\udfff]/.test(needle)) return null;
  const table = query.caseSensitive ? null : loweringTable();
  const codes = Array.from({ length: needle.length }, (_, i) => needle.charCodeAt(i));
  const length = codes.length;
  if (length === 0) return starts;
  const first = codes[0]!;
  const end = text.length - length;
  for (let i = 0; i < text.length; i++) {
    const unit = table ? table[text.charCodeAt(i)]! : text.charCodeAt(i);
    if (unit === WIDENS && table) return null;
    if (unit !== first || i > end) continue;
    let k = 1;
    while (k < length) {
      const next = table ? table[text.charCodeAt(i + k)]! : text.charCodeAt(i + k);
      if (next !== codes[k]) break;
      k++;
    }
    if (k < length) continue;
    starts.push(offset + i);
    // The matched units are known not to widen; the scan goes on after the match.
    i += length - 1;
  }
  return starts;
}

function merge(a: number[], b: number[]): number[] {
  if (b.length === 0) return a;
  const out: number[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    if (j >= b.length || (i < a.length && a[i]! < b[j]!)) out.push(a[i++]!);
    else if (i < a.length && a[i] === b[j]) {
      out.push(a[i++]!);
      j++;
    } else out.push(b[j++]!);
  }
  return out;
}
