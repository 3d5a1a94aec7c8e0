/** The table line grammar: which lines are pipe lines, delimiter rows, and how a line splits into cells. */
export type ColumnAlign = 'left' | 'center' | 'right' | 'none';

export interface TableCell {
  text: string;
  /** Offsets of the trimmed text within the line. */
  from: number;
  to: number;
}

const PIPE_LINE = /^\s*\|.*\|\s*$/;
const DELIMITER_ROW = /^\s*\|(\s*:?-+:?\s*\|)+\s*$/;

/** A line that begins and ends with a pipe (code is not considered here). */
export function isPipeLine(text: string): boolean {
  return PIPE_LINE.test(text);
}

export function isDelimiterRow(text: string): boolean {
  return DELIMITER_ROW.test(text);
}

/** The cells between the first and the last pipe; an escaped pipe does not split. */
export function splitTableCells(line: string): TableCell[] {
  const first = line.indexOf('|');
  if (first < 0) return [];
  let last = line.lastIndexOf('|');
  if (last === first) last = line.length;
  const cells: TableCell[] = [];
  let start = first + 1;
  const push = (end: number) => {
    let from = start;
    let to = end;
    while (from < to && /\s/.test(line[from]!)) from++;
    while (to > from && /\s/.test(line[to - 1]!)) to--;
    cells.push({ text: line.slice(from, to), from, to });
  };
  for (let i = first + 1; i < last; i++) {
    if (line[i] === '|' && line[i - 1] !== '\\') {
      push(i);
      start = i + 1;
    }
  }
  push(last);
  return cells;
}

export function columnAlign(cell: string): ColumnAlign {
  const text = cell.trim();
  const left = text.startsWith(':');
  const right = text.endsWith(':') && text.length > (left ? 1 : 0);
  if (left && right) return 'center';
  if (right) return 'right';
  if (left) return 'left';
  return 'none';
}

/** The column of an offset in a line: the pipes before it, less one, never below 0. */
export function tableColumnAt(line: string, offset: number): number {
  let pipes = 0;
  for (let i = 0; i < offset && i < line.length; i++) if (line[i] === '|') pipes++;
  return Math.max(0, pipes - 1);
}
