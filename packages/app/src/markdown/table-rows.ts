/** Rows of a table: cells split at each "|" that no backslash escapes, and the separator row's alignment. */
import type { MarkdownAlign } from './types';

const SEPARATOR_CELL = /^:?-+:?$/;

/**
 * The trimmed cells of a row line: one leading and one trailing "|" dropped, split at every other
 * "|" not escaped; an escaped "\|" reads as "|" inside its cell. Null for a line without cells.
 */
export function splitTableRow(line: string): string[] | null {
  let text = line.trim();
  if (text.startsWith('|')) text = text.slice(1);
  if (text.endsWith('|') && !text.endsWith('\\|')) text = text.slice(0, -1);
  const cells: string[] = [];
  let cell = '';
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '\\' && text[i + 1] === '|') {
      cell += '|';
      i++;
    } else if (c === '|') {
      cells.push(cell.trim());
      cell = '';
    } else {
      cell += c;
    }
  }
  cells.push(cell.trim());
  return cells.length === 1 && cells[0] === '' && !line.includes('|') ? null : cells;
}

/** Each column's alignment from the separator row's cells; null when a cell is no separator. */
export function tableAlign(cells: readonly string[]): MarkdownAlign[] | null {
  const align: MarkdownAlign[] = [];
  for (const cell of cells) {
    const bare = cell.replace(/\s+/g, '');
    if (!SEPARATOR_CELL.test(bare)) return null;
    const left = bare.startsWith(':');
    const right = bare.endsWith(':');
    align.push(left && right ? 'center' : right ? 'right' : left ? 'left' : null);
  }
  return align;
}
