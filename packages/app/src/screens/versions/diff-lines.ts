/**
 * The line diff of a version against the note's current text: the common lines as context, and the
 * shortest run of removed and added lines between them (Myers), bounded for long notes.
 */
import type { DiffLine } from '@pernoka/ui';
import { textSplice } from '../../sync/merge';

/** Edits beyond this many lines are not searched for; the differing middle is shown removed, then added. */
export const MAX_DIFF_EDITS = 1000;

/** The shortest edit script between two lists of line ids, or null when it needs more than `limit` edits. */
function shortestEdits(a: Int32Array, b: Int32Array, limit: number): DiffLine['type'][] | null {
  const n = a.length;
  const m = b.length;
  const max = Math.min(limit, n + m);
  const offset = max + 1;
  const v = new Int32Array(2 * max + 3);
  const trace: Int32Array[] = [];
  for (let d = 0; d <= max; d++) {
    // Round d reads only diagonals -(d - 1) … d - 1 of the previous round.
    trace.push(v.slice(offset - d, offset + d + 1));
    for (let k = -d; k <= d; k += 2) {
      let x = k === -d || (k !== d && v[offset + k - 1] < v[offset + k + 1]) ? v[offset + k + 1] : v[offset + k - 1] + 1;
      let y = x - k;
      while (x < n && y < m && a[x] === b[y]) {
        x++;
        y++;
      }
      v[offset + k] = x;
      if (x >= n && y >= m) return backtrack(trace, n, m);
    }
  }
  return null;
}

function backtrack(trace: readonly Int32Array[], n: number, m: number): DiffLine['type'][] {
  const ops: DiffLine['type'][] = [];
  let x = n;
  let y = m;
  for (let d = trace.length - 1; d >= 0; d--) {
    const v = trace[d];
    const at = (k: number) => v[k + d];
    const k = x - y;
    const prevK = k === -d || (k !== d && at(k - 1) < at(k + 1)) ? k + 1 : k - 1;
    const prevX = d === 0 ? 0 : at(prevK);
    const prevY = d === 0 ? 0 : prevX - prevK;
    while (x > prevX && y > prevY) {
      ops.push('context');
      x--;
      y--;
    }
    if (d > 0) {
      if (x === prevX) ops.push('add');
      else ops.push('remove');
    }
    x = prevX;
    y = prevY;
  }
  return ops.reverse();
}

export function diffLines(version: string, current: string, limit: number = MAX_DIFF_EDITS): DiffLine[] {
  const after = current.split('\n');
  if (textSplice(version, current) === null) return after.map((text) => ({ type: 'context', text }));
  const before = version.split('\n');

  let head = 0;
  while (head < before.length && head < after.length && before[head] === after[head]) head++;
  let tail = 0;
  while (
    tail < before.length - head &&
    tail < after.length - head &&
    before[before.length - 1 - tail] === after[after.length - 1 - tail]
  ) {
    tail++;
  }
  const oldMiddle = before.slice(head, before.length - tail);
  const newMiddle = after.slice(head, after.length - tail);

  const ids = new Map<string, number>();
  const idsOf = (lines: readonly string[]) =>
    Int32Array.from(lines, (line) => {
      let id = ids.get(line);
      if (id === undefined) {
        id = ids.size;
        ids.set(line, id);
      }
      return id;
    });
  const ops = shortestEdits(idsOf(oldMiddle), idsOf(newMiddle), limit);

  const lines: DiffLine[] = after.slice(0, head).map((text) => ({ type: 'context', text }));
  if (ops === null) {
    for (const text of oldMiddle) lines.push({ type: 'remove', text });
    for (const text of newMiddle) lines.push({ type: 'add', text });
  } else {
    let i = 0;
    let j = 0;
    for (const op of ops) {
      if (op === 'remove') lines.push({ type: 'remove', text: oldMiddle[i++] });
      else if (op === 'add') lines.push({ type: 'add', text: newMiddle[j++] });
      else {
        lines.push({ type: 'context', text: newMiddle[j++] });
        i++;
      }
    }
  }
  for (const text of after.slice(after.length - tail)) lines.push({ type: 'context', text });
  return lines;
}

export function diffCounters(lines: readonly DiffLine[]): { added: number; removed: number } {
  let added = 0;
  let removed = 0;
  for (const line of lines) {
    if (line.type === 'add') added++;
    else if (line.type === 'remove') removed++;
  }
  return { added, removed };
}
