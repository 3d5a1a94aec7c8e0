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

function scan(query: SearchQuery, state: EditorState, from: number, to: number): number[] {
  const cursor = query.getCursor(state, from, to);
  const starts: number[] = [];
  for (let next = cursor.next(); !next.done; next = cursor.next()) starts.push(next.value.from);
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
