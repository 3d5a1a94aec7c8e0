/** The rendered, read-only view of a table that no selection touches. */
import { EditorSelection } from '@codemirror/state';
import { WidgetType, type EditorView } from '@codemirror/view';
import { renderCellInline } from './cell-inline';
import { columnAlign, isDelimiterRow, splitTableCells, type ColumnAlign } from './grammar';

interface SourceCell {
  text: string;
  /** Offset of the cell's trimmed text from the start of the source. */
  at: number;
}

export interface ParsedTableSource {
  head: SourceCell[];
  body: SourceCell[][];
  aligns: ColumnAlign[];
  width: number;
}

export function parseTableSource(source: string): ParsedTableSource | null {
  const lines = source.split('\n');
  if (lines.length < 2 || !isDelimiterRow(lines[1]!)) return null;
  let offset = 0;
  const cells: SourceCell[][] = lines.map((line) => {
    const start = offset;
    offset += line.length + 1;
    return splitTableCells(line).map((c) => ({ text: c.text, at: start + c.from }));
  });
  const aligns = cells[1]!.map((c) => columnAlign(c.text));
  const head = cells[0]!;
  const body = cells.slice(2);
  const width = Math.max(aligns.length, head.length, ...body.map((r) => r.length));
  return { head, body, aligns, width };
}

export class TableViewWidget extends WidgetType {
  constructor(readonly source: string) {
    super();
  }

  override eq(other: TableViewWidget): boolean {
    return other.source === this.source;
  }

  toDOM(view: EditorView): HTMLElement {
    const div = document.createElement('div');
    div.className = 'cm-p-tableview';
    div.contentEditable = 'false';
    const parsed = parseTableSource(this.source);
    if (!parsed) div.textContent = this.source;
    else div.append(this.table(parsed));
    div.addEventListener('mousedown', (event) => {
      event.preventDefault();
      const cell = event.target instanceof Element ? event.target.closest<HTMLElement>('[data-at]') : null;
      const offset = cell ? Number(cell.dataset.at) : 0;
      let base: number;
      try {
        base = view.posAtDOM(div, 0);
      } catch {
        return;
      }
      const pos = Math.min(Math.max(0, base + offset), view.state.doc.length);
      view.dispatch({ selection: EditorSelection.cursor(pos), scrollIntoView: true });
      view.focus();
    });
    return div;
  }

  private table(parsed: ParsedTableSource): HTMLTableElement {
    const table = document.createElement('table');
    const row = (cells: SourceCell[], tag: 'th' | 'td') => {
      const tr = document.createElement('tr');
      for (let i = 0; i < parsed.width; i++) {
        const el = document.createElement(tag);
        const align = parsed.aligns[i] ?? 'none';
        if (align !== 'none') el.style.textAlign = align;
        const cell = cells[i];
        if (cell) {
          el.dataset.at = String(cell.at);
          renderCellInline(el, cell.text);
        }
        tr.append(el);
      }
      return tr;
    };
    const thead = document.createElement('thead');
    thead.append(row(parsed.head, 'th'));
    table.append(thead);
    if (parsed.body.length > 0) {
      const tbody = document.createElement('tbody');
      for (const cells of parsed.body) tbody.append(row(cells, 'td'));
      table.append(tbody);
    }
    return table;
  }

  override ignoreEvent(): boolean {
    return true;
  }
}
