/** The table model the editor's table commands and menu edit, and the canonical text of a table. */
import { ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import type { ChangeSpec, EditorState } from '@codemirror/state';
import type { Tree } from '@lezer/common';
import { columnAlign, isDelimiterRow, isPipeLine, splitTableCells, tableColumnAt, type ColumnAlign } from './grammar';

export interface MarkdownTable {
  firstLine: number;
  lastLine: number;
  rows: string[][];
  aligns: ColumnAlign[];
  header: boolean;
  row: number;
  column: number;
}

/** The budget of parsing that one question about code may spend, however many tables it covers. */
const CODE_PARSE_BUDGET_MS = 50;

/** Whether [from, to] overlaps a fenced or indented code block (in `tree` when one is given). */
export function overlapsCode(state: EditorState, from: number, to: number, tree?: Tree): boolean {
  let found = false;
  // Parsed at least this far, within a small budget, so that a code block is known as code.
  (tree ?? ensureSyntaxTree(state, to, CODE_PARSE_BUDGET_MS) ?? syntaxTree(state)).iterate({
    from,
    to,
    enter(node) {
      if (found) return false;
      if (node.name === 'FencedCode' || node.name === 'CodeBlock') {
        found = true;
        return false;
      }
      return undefined;
    },
  });
  return found;
}

/**
 * The ranges that overlap no code block, the text parsed once up to the last of them within the
 * budget: asked range by range, each question would spend its own budget, and a pasted text with
 * hundreds of tables would parse for seconds in one keystroke.
 */
export function outsideCode<T extends { from: number; to: number }>(state: EditorState, ranges: readonly T[]): T[] {
  if (ranges.length === 0) return [];
  const end = Math.max(...ranges.map((r) => r.to));
  const tree = ensureSyntaxTree(state, end, CODE_PARSE_BUDGET_MS) ?? syntaxTree(state);
  return ranges.filter((r) => !overlapsCode(state, r.from, r.to, tree));
}

export function isTableLine(state: EditorState, lineNumber: number): boolean {
  const line = state.doc.line(lineNumber);
  return isPipeLine(line.text) && !overlapsCode(state, line.from, line.to);
}

/** The table around the position (the main cursor by default), or null. */
export function tableAt(state: EditorState, pos: number = state.selection.main.head): MarkdownTable | null {
  const { doc } = state;
  const line = doc.lineAt(pos);
  if (!isTableLine(state, line.number)) return null;
  let firstLine = line.number;
  let lastLine = line.number;
  while (firstLine > 1 && isTableLine(state, firstLine - 1)) firstLine--;
  while (lastLine < doc.lines && isTableLine(state, lastLine + 1)) lastLine++;
  const header = lastLine > firstLine && isDelimiterRow(doc.line(firstLine + 1).text);
  const aligns0 = header ? splitTableCells(doc.line(firstLine + 1).text).map((c) => columnAlign(c.text)) : [];
  const rows: string[][] = [];
  for (let n = firstLine; n <= lastLine; n++) {
    if (header && n === firstLine + 1) continue;
    rows.push(splitTableCells(doc.line(n).text).map((c) => c.text));
  }
  if (rows.length === 0) return null;
  const width = Math.max(...rows.map((r) => r.length));
  for (const r of rows) while (r.length < width) r.push('');
  const aligns = Array.from({ length: width }, (_, i) => aligns0[i] ?? 'none');
  let row = line.number - firstLine;
  if (header && line.number > firstLine) row -= 1;
  if (header && line.number === firstLine + 1) row = rows.length > 1 ? 1 : 0;
  row = Math.min(Math.max(0, row), rows.length - 1);
  const column = tableColumnAt(line.text, pos - line.from);
  return { firstLine, lastLine, rows, aligns, header, row, column };
}

const codePoints = (text: string) => [...text].length;

/** Every line break becomes a space and every pipe not already escaped is escaped. */
export function escapeCellText(text: string): string {
  return text.replace(/\r?\n/g, ' ').replace(/\\?\|/g, (pipe) => (pipe.length === 2 ? pipe : '\\|'));
}

function delimiterCell(align: ColumnAlign, width: number): string {
  switch (align) {
    case 'left':
      return `:${'-'.repeat(width - 1)}`;
    case 'right':
      return `${'-'.repeat(width - 1)}:`;
    case 'center':
      return `:${'-'.repeat(width - 2)}:`;
    default:
      return '-'.repeat(width);
  }
}

/** The table's canonical text: columns padded on the right to their width in code points, at least 3. */
export function formatTable(table: MarkdownTable): string {
  const count = Math.max(0, ...table.rows.map((r) => r.length));
  const widths = Array.from({ length: count }, (_, i) => Math.max(3, ...table.rows.map((r) => codePoints(r[i] ?? ''))));
  const line = (cells: string[]) => `| ${cells.join(' | ')} |`;
  const row = (r: string[]) => line(widths.map((w, i) => { const cell = r[i] ?? ''; return cell + ' '.repeat(w - codePoints(cell)); }));
  const out = [row(table.rows[0] ?? [])];
  if (table.header) out.push(line(widths.map((w, i) => delimiterCell(table.aligns[i] ?? 'none', w))));
  for (const r of table.rows.slice(1)) out.push(row(r));
  return out.join('\n');
}

/** The change that rewrites the current table's lines as the next table's canonical text. */
export function tableChange(state: EditorState, current: MarkdownTable, next: MarkdownTable): ChangeSpec {
  return { from: state.doc.line(current.firstLine).from, to: state.doc.line(current.lastLine).to, insert: formatTable(next) };
}

/** A table of two or more rows without a header gets one (with a plain delimiter row). */
export function withForcedHeader(table: MarkdownTable): MarkdownTable {
  return !table.header && table.rows.length >= 2 ? { ...table, header: true } : table;
}

const copyRows = (rows: string[][]) => rows.map((r) => [...r]);

export function insertTableRow(table: MarkdownTable, where: 'above' | 'below'): MarkdownTable {
  let at = where === 'above' ? table.row : table.row + 1;
  if (where === 'above' && table.header && table.row === 0) at = 1;
  const rows = copyRows(table.rows);
  rows.splice(at, 0, Array.from({ length: table.rows[0]?.length ?? 0 }, () => ''));
  return { ...table, rows };
}

export function removeTableRow(table: MarkdownTable): MarkdownTable | null {
  if ((table.header && table.row === 0) || table.rows.length <= 1) return null;
  const rows = copyRows(table.rows);
  rows.splice(table.row, 1);
  return { ...table, rows };
}

export function insertTableColumn(table: MarkdownTable, where: 'left' | 'right'): MarkdownTable {
  const at = where === 'left' ? table.column : table.column + 1;
  const rows = table.rows.map((r) => { const next = [...r]; next.splice(Math.min(at, next.length), 0, ''); return next; });
  const aligns = [...table.aligns];
  aligns.splice(Math.min(at, aligns.length), 0, 'none');
  return { ...table, rows, aligns };
}

export function removeTableColumn(table: MarkdownTable): MarkdownTable | null {
  if ((table.rows[0]?.length ?? 0) <= 1) return null;
  const rows = table.rows.map((r) => r.filter((_, i) => i !== table.column));
  return { ...table, rows, aligns: table.aligns.filter((_, i) => i !== table.column) };
}

export function moveTableRow(table: MarkdownTable, from: number, to: number): MarkdownTable | null {
  const n = table.rows.length;
  if ((table.header && (from === 0 || to === 0)) || from < 0 || to < 0 || from >= n || to >= n || from === to) return null;
  const rows = copyRows(table.rows);
  const [moved] = rows.splice(from, 1);
  rows.splice(to, 0, moved!);
  return { ...table, rows, row: to };
}

export function moveTableColumn(table: MarkdownTable, from: number, to: number): MarkdownTable | null {
  const n = table.rows[0]?.length ?? 0;
  if (from < 0 || to < 0 || from >= n || to >= n || from === to) return null;
  const move = <T>(list: T[], blank: T): T[] => {
    const next = [...list];
    while (next.length <= Math.max(from, to)) next.push(blank);
    const [cell] = next.splice(from, 1);
    next.splice(to, 0, cell!);
    return next;
  };
  return { ...table, rows: table.rows.map((r) => move(r, '')), aligns: move<ColumnAlign>(table.aligns, 'none'), column: to };
}

export function setTableCell(table: MarkdownTable, row: number, column: number, text: string): MarkdownTable {
  const rows = copyRows(table.rows);
  if (rows[row]) rows[row]![column] = escapeCellText(text);
  return { ...table, rows };
}

export function setColumnAlign(table: MarkdownTable, align: ColumnAlign): MarkdownTable {
  const aligns = [...table.aligns];
  aligns[table.column] = align;
  for (let i = 0; i < aligns.length; i++) aligns[i] ??= 'none';
  return { ...table, aligns, header: true };
}

export function toggleTableHeader(table: MarkdownTable): MarkdownTable {
  return { ...table, header: !table.header };
}
