/**
 * The table editor: the Markdown table at the cursor as a grid of fields with handles to drag rows
 * and columns, buttons to add and remove them, the column's alignment and the header row. Every
 * change is written into the note at once; the table's first line finds it again after each write.
 */
import { isolateHistory, undo } from '@codemirror/commands';
import type { EditorView } from '@codemirror/view';
import { useRef, useState, type PointerEvent } from 'react';
import {
  insertTableColumn,
  insertTableRow,
  moveTableColumn,
  moveTableRow,
  removeTableColumn,
  removeTableRow,
  setColumnAlign,
  setTableCell,
  tableAt,
  tableChange,
  toggleTableHeader,
  type ColumnAlign,
  type MarkdownTable,
} from '../tables';
import { Dots, Icon } from './icons';
import type { PopoverProps } from './link-popover';

type Drag = { kind: 'row' | 'column'; index: number } | null;

/** The table whose first line is this line, or null when the line or the table is gone. */
function tableAtLine(view: EditorView, firstLine: number): MarkdownTable | null {
  const doc = view.state.doc;
  if (firstLine > doc.lines) return null;
  const line = doc.line(firstLine);
  return tableAt(view.state, Math.min(line.from + 1, line.to));
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(high, value));

/** The model with its row and column kept inside the table. */
function settled(table: MarkdownTable): MarkdownTable {
  const columns = table.rows[0]?.length ?? 1;
  return { ...table, row: clamp(table.row, 0, table.rows.length - 1), column: clamp(table.column, 0, columns - 1) };
}

export function TableEditor({ texts, view, close, onUndoable }: PopoverProps & { onUndoable?: (message: string, undo: () => void) => void }) {
  const t = texts.tableMenu;
  const [opened] = useState(() => tableAt(view.state));
  const [model, setModel] = useState<MarkdownTable | null>(() => opened);
  const firstLine = opened?.firstLine ?? 0;
  const drag = useRef<Drag>(null);
  const [dragging, setDragging] = useState<Drag>(null);
  const rowHandles = useRef<(HTMLButtonElement | null)[]>([]);
  const columnHandles = useRef<(HTMLButtonElement | null)[]>([]);
  const latest = useRef(model);
  latest.current = model;

  if (!model) return null;

  const write = (next: MarkdownTable | null, userEvent = 'input.format', alone = false): boolean => {
    if (!next) return false;
    const kept = settled(next);
    setModel(kept);
    latest.current = kept;
    const found = tableAtLine(view, firstLine);
    if (found) view.dispatch({ changes: tableChange(view.state, found, kept), userEvent, ...(alone ? { annotations: isolateHistory.of('full') } : {}) });
    return true;
  };

  // A removal is a history step of its own, so that its undo takes back that removal and nothing before it.
  const removal = (next: MarkdownTable | null, message: string) => {
    if (!write(next, 'input.format', true)) return;
    onUndoable?.(message, () => {
      undo(view);
      const again = tableAtLine(view, firstLine);
      if (again) setModel((current) => settled({ ...again, row: current?.row ?? 0, column: current?.column ?? 0 }));
    });
  };

  const select = (row: number, column: number) => setModel((current) => (current ? { ...current, row, column } : current));
  const columns = model.rows[0]?.length ?? 0;
  const lowest = model.header ? 1 : 0;
  const atRow = (table: MarkdownTable) => ({ ...table, row: clamp(table.row, lowest, table.rows.length - 1) });

  const startDrag = (event: PointerEvent<HTMLButtonElement>, kind: 'row' | 'column', index: number) => {
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { kind, index };
    setDragging(drag.current);
  };
  const moveDrag = (event: PointerEvent) => {
    const current = drag.current;
    const table = latest.current;
    if (!current || !table) return;
    const handles = current.kind === 'row' ? rowHandles.current : columnHandles.current;
    const over = handles.findIndex((handle) => {
      if (!handle) return false;
      const box = handle.getBoundingClientRect();
      return current.kind === 'row' ? event.clientY >= box.top && event.clientY <= box.bottom : event.clientX >= box.left && event.clientX <= box.right;
    });
    if (over < 0 || over === current.index) return;
    const next = current.kind === 'row' ? moveTableRow(table, current.index, over) : moveTableColumn(table, current.index, over);
    if (!next) return;
    latest.current = next;
    setModel(next);
    drag.current = { kind: current.kind, index: over };
    setDragging(drag.current);
  };
  const endDrag = () => {
    if (!drag.current) return;
    drag.current = null;
    setDragging(null);
    if (latest.current) write(latest.current);
  };

  const alignButton = (align: Exclude<ColumnAlign, 'none'>, icon: 'alignLeft' | 'alignCenter' | 'alignRight') => (
    <button
      type="button"
      className={`pp-panel__align${model.aligns[model.column] === align ? ' pp-panel__align--on' : ''}`}
      aria-label={t.aligns[align]}
      title={t.aligns[align]}
      aria-pressed={model.aligns[model.column] === align}
      onClick={() => write(setColumnAlign(model, align))}
    >
      <Icon name={icon} size={18} stroke={1.6} />
    </button>
  );

  return (
    <div role="dialog" aria-label={t.title} className="pp-panel__menu pp-table" onMouseDown={(event) => event.stopPropagation()}>
      <div className="pp-table__scroll">
        <div className="pp-table__grid" style={{ gridTemplateColumns: `24px repeat(${columns}, minmax(64px, 1fr)) 28px` }}>
          <span />
          {Array.from({ length: columns }, (_, c) => (
            <button
              key={`c${c}`}
              ref={(element) => void (columnHandles.current[c] = element)}
              type="button"
              className={`pp-table__handle pp-table__handle--col${c === model.column ? ' pp-table__handle--sel' : ''}${dragging?.kind === 'column' && dragging.index === c ? ' pp-table__handle--on' : ''}`}
              aria-label={`${t.dragColumn} ${c + 1}`}
              title={t.dragColumn}
              onClick={() => select(model.row, c)}
              onPointerDown={(event) => startDrag(event, 'column', c)}
              onPointerMove={moveDrag}
              onPointerUp={endDrag}
              onPointerCancel={endDrag}
            >
              <Dots columns={3} rows={2} />
            </button>
          ))}
          <span />
          {model.rows.map((cells, r) => {
            const head = model.header && r === 0;
            return [
              <button
                key={`r${r}`}
                ref={(element) => void (rowHandles.current[r] = element)}
                type="button"
                className={`pp-table__handle${dragging?.kind === 'row' && dragging.index === r ? ' pp-table__handle--on' : ''}`}
                aria-label={`${t.dragRow} ${r + 1}`}
                title={head ? t.headerRow : t.dragRow}
                disabled={head}
                onPointerDown={(event) => !head && startDrag(event, 'row', r)}
                onPointerMove={moveDrag}
                onPointerUp={endDrag}
                onPointerCancel={endDrag}
              >
                <Dots columns={2} rows={3} />
              </button>,
              ...cells.map((cell, c) => (
                <input
                  key={`${r}-${c}`}
                  type="text"
                  className={`pp-table__cell${head ? ' pp-table__cell--head' : ''}`}
                  style={{ textAlign: model.aligns[c] === 'center' || model.aligns[c] === 'right' ? model.aligns[c] : 'left' }}
                  aria-label={`${t.columnNumber(c + 1)}, ${r + 1}`}
                  value={cell}
                  onFocus={() => select(r, c)}
                  onChange={(event) => write(setTableCell({ ...model, row: r, column: c }, r, c, event.target.value), 'input.type')}
                />
              )),
              <button
                key={`x${r}`}
                type="button"
                className="pp-table__drop"
                aria-label={t.removeRow}
                title={t.removeRow}
                onClick={() => removal(removeTableRow({ ...model, row: r }), t.rowRemoved)}
              >
                <Icon name="cross" size={16} stroke={1.6} />
              </button>,
            ];
          })}
        </div>
      </div>
      <div className="pp-table__adds">
        {(
          [
            [t.insertAbove, () => write(insertTableRow(atRow(model), 'above'))],
            [t.insertBelow, () => write(insertTableRow(atRow(model), 'below'))],
            [t.insertLeft, () => write(insertTableColumn(model, 'left'))],
            [t.insertRight, () => write(insertTableColumn(model, 'right'))],
          ] as const
        ).map(([label, action]) => (
          <button key={label} type="button" className="pp-table__add" onClick={action}>
            <Icon name="plus" size={14} stroke={1.6} />
            {label}
          </button>
        ))}
      </div>
      <div className="pp-table__section">
        <span className="pp-table__label">{t.columnNumber(model.column + 1)}</span>
        <div className="pp-table__row">
          <div className="pp-panel__aligns" style={{ flex: 1 }}>
            {alignButton('left', 'alignLeft')}
            {alignButton('center', 'alignCenter')}
            {alignButton('right', 'alignRight')}
          </div>
          <button type="button" className="pp-table__drop" aria-label={t.removeColumn} title={t.removeColumn} onClick={() => removal(removeTableColumn(model), t.columnRemoved)}>
            <Icon name="cross" size={16} stroke={1.6} />
          </button>
        </div>
        <span className="pp-panel__note">{t.noVertical}</span>
      </div>
      <div className="pp-table__foot">
        <label className="pp-table__check">
          <input type="checkbox" checked={model.header} onChange={() => write(toggleTableHeader(model))} />
          {t.headerRow}
        </label>
        <button type="button" className="pp-panel__action pp-panel__action--primary" onClick={() => close(true)}>
          {texts.done}
        </button>
      </div>
    </div>
  );
}
