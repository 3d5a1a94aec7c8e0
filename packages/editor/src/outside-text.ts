import { Transaction } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';

/** More line pairs than this are not compared one by one: the changed middle is replaced whole. */
const LINE_PAIRS_LIMIT = 4_000_000;

interface Change {
  from: number;
  to: number;
  insert: string;
}

/**
 * Takes a text written to the note elsewhere (a link rewritten after a rename, a sync, another
 * program) into the editor as one change that touches only what differs: the caret and the
 * selection keep their place in the text around them. The change joins no undo step: undo still
 * takes back the user's own edits, and never brings back what the other write replaced.
 * Answers whether the document changed.
 */
export function takeOutsideText(view: EditorView, text: string): boolean {
  const before = view.state.doc.toString();
  if (before === text) return false;
  view.dispatch({ changes: outsideChanges(before, text), annotations: Transaction.addToHistory.of(false) });
  return true;
}

/** The changes that turn `before` into `after`, line by line, each trimmed to the characters that differ. */
export function outsideChanges(before: string, after: string): Change[] {
  const a = lineStarts(before);
  const b = lineStarts(after);
  const lineA = (i: number) => before.slice(a[i], a[i + 1]);
  const lineB = (j: number) => after.slice(b[j], b[j + 1]);
  const n = a.length - 1;
  const m = b.length - 1;
  let head = 0;
  while (head < n && head < m && lineA(head) === lineB(head)) head++;
  let tail = 0;
  while (tail < n - head && tail < m - head && lineA(n - 1 - tail) === lineB(m - 1 - tail)) tail++;
  const hunks: [number, number, number, number][] = [];
  const rows = n - head - tail;
  const cols = m - head - tail;
  if (rows * cols > LINE_PAIRS_LIMIT || rows === 0 || cols === 0) hunks.push([head, n - tail, head, m - tail]);
  else {
    // The longest common subsequence of the changed middle's lines, from the end.
    const width = cols + 1;
    const table = new Uint32Array((rows + 1) * width);
    for (let i = rows - 1; i >= 0; i--) {
      const line = lineA(head + i);
      for (let j = cols - 1; j >= 0; j--) {
        table[i * width + j] =
          line === lineB(head + j) ? table[(i + 1) * width + j + 1] + 1 : Math.max(table[(i + 1) * width + j], table[i * width + j + 1]);
      }
    }
    let i = 0;
    let j = 0;
    let startI = 0;
    let startJ = 0;
    while (i < rows || j < cols) {
      if (i < rows && j < cols && lineA(head + i) === lineB(head + j)) {
        if (startI < i || startJ < j) hunks.push([head + startI, head + i, head + startJ, head + j]);
        i++;
        j++;
        startI = i;
        startJ = j;
      } else if (j >= cols || (i < rows && table[(i + 1) * width + j] >= table[i * width + j + 1])) i++;
      else j++;
    }
    if (startI < rows || startJ < cols) hunks.push([head + startI, head + rows, head + startJ, head + cols]);
  }
  return hunks.map(([i0, i1, j0, j1]) => trimmed(before, a[i0], a[i1], after.slice(b[j0], b[j1])));
}

/** Where each line starts, and the text's length at the end. */
function lineStarts(text: string): number[] {
  const starts = [0];
  for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', at + 1)) starts.push(at + 1);
  if (starts[starts.length - 1] !== text.length || text.length === 0) starts.push(text.length);
  return starts;
}

function trimmed(before: string, from: number, to: number, insert: string): Change {
  let start = 0;
  const shorter = Math.min(to - from, insert.length);
  while (start < shorter && before.charCodeAt(from + start) === insert.charCodeAt(start)) start++;
  let end = 0;
  while (end < shorter - start && before.charCodeAt(to - 1 - end) === insert.charCodeAt(insert.length - 1 - end)) end++;
  return { from: from + start, to: to - end, insert: insert.slice(start, insert.length - end) };
}
