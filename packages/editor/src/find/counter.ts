import { SearchQuery } from '@codemirror/search';
import type { ChangeSet, EditorState, Text } from '@codemirror/state';

/**
 * The start of every match of one query in one document, kept across edits: a change rescans only
 * the stretch it touched, widened by the query's length: a match lying wholly in that window is
 * found again, one reaching out of it cannot have touched the change, so typing in a long note with a short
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
    const reach = Math.max(1, query.search.length) - 1;
    let starts = this.starts.map((pos) => changes.mapPos(pos, 1));
    const windows: [number, number][] = [];
    changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
      windows.push([Math.max(0, fromB - reach), Math.min(state.doc.length, toB + reach)]);
    });
    for (const [from, to] of windows) {
      starts = starts.filter((pos) => pos < from || pos + reach > to);
      const found = scan(query, state, from, to);
      starts = merge(starts, found);
    }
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
