/**
 * The rows of the notes list's window with their spacers, in the list element that hears the rows'
 * gestures and keys. The window's scroll state lives here: a scroll step draws these rows again, not
 * the header, the search field and the menus of the screen around them. The rows are cheap to draw:
 * their texts and handlers come from here, and a row that scrolls in makes its elements and nothing
 * more. A focused row that scrolls out hands the focus to the list, which gives it back to the row
 * when it is drawn again.
 */
import { memo, useCallback, useEffect, useLayoutEffect, useRef, type FocusEvent, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import { useStrings } from '../../app/hooks';
import { relativeTime } from '../../format';
import type { NoteRecord } from '../../model';
import { ScreenSection } from '../../shell/placeholders';
import { folderHintOf, type ListRowItem } from './list-model';
import type { RowSource } from './list-rows';
import { NoteRowView } from './NoteRow';
import { rowShellOf, useRowGestures, type RowGestureActions } from './useRowGestures';
import { useDrawnRowHeight, useVirtualRows } from './useVirtualRows';

export interface WindowedRowsProps {
  rows: RowSource;
  rowHeight: number;
  /** Another folder, tag or scope starts the list at its top. */
  listKey: string;
  label: string;
  scroller: RefObject<HTMLElement | null>;
  compactRows: boolean;
  selectedPath: string | null;
  draggable: boolean;
  folder: string | null;
  includeSubfolders: boolean;
  /** Opening a note, made once per record so that rows whose note stayed are not drawn again. */
  openOf: (note: NoteRecord) => () => void;
  actions: RowGestureActions;
  /** Changes with every change of the state: the rows' relative times are told anew. */
  clock: number;
  /** Shown above the rows (the sync error's row). */
  lead?: ReactNode;
}

interface FocusedRow {
  path: string;
  index: number;
}

/** The place of the row of `path`, looked for at `hint` first; -1 when the list has none. */
function rowIndexOf(rows: RowSource, path: string, hint: number): number {
  const [atHint] = hint >= 0 && hint < rows.length ? rows.slice(hint, hint + 1) : [];
  if (atHint?.kind === 'note' && atHint.note.path === path) return hint;
  return rows.slice(0, rows.length).findIndex((row) => row.kind === 'note' && row.note.path === path);
}

/** The nearest note row from `from` in the direction `step`, or -1. */
function noteRowFrom(rows: RowSource, from: number, step: 1 | -1): number {
  for (let at = from; at >= 0 && at < rows.length; at += step) {
    if (rows.slice(at, at + 1)[0]?.kind === 'note') return at;
  }
  return -1;
}

const rowButtonOf = (list: HTMLElement, path: string) =>
  [...list.querySelectorAll<HTMLElement>('.pa-row-shell[data-path]')].find((shell) => shell.dataset.path === path)?.querySelector<HTMLElement>('.pa-row') ?? null;

export const WindowedRows = memo(function WindowedRows({
  rows,
  rowHeight,
  listKey,
  label,
  scroller,
  compactRows,
  selectedPath,
  draggable,
  folder,
  includeSubfolders,
  openOf,
  actions,
  clock,
  lead,
}: WindowedRowsProps) {
  const strings = useStrings();
  const listRef = useRef<HTMLDivElement | null>(null);
  const drawnHeight = useDrawnRowHeight(listRef, compactRows, listKey);
  const height = drawnHeight ?? rowHeight;
  const view = useVirtualRows(rows.length, height, listKey, scroller);
  const shown = useRef(new Map<string, { note: NoteRecord; index: number }>());
  const focused = useRef<FocusedRow | null>(null);
  /** The focus goes back to its row with the row scrolled into view (it moved there by a key). */
  const reveal = useRef(false);

  const windowRows: ListRowItem[] = rows.slice(view.start, view.end);
  const rendered = new Map<string, { note: NoteRecord; index: number }>();
  windowRows.forEach((row, i) => {
    if (row.kind === 'note') rendered.set(row.note.path, { note: row.note, index: view.start + i });
  });
  shown.current = rendered;

  const noteAt = useCallback((path: string) => shown.current.get(path)?.note, []);
  const { handlers, swiped } = useRowGestures(noteAt, actions);

  // Another list forgets the focused row of the last one.
  useEffect(() => {
    focused.current = null;
  }, [listKey]);

  // The focus going anywhere outside the list forgets the row.
  useEffect(() => {
    const onFocusIn = (event: Event) => {
      const list = listRef.current;
      if (list !== null && event.target instanceof Node && !list.contains(event.target)) focused.current = null;
    };
    document.addEventListener('focusin', onFocusIn);
    return () => document.removeEventListener('focusin', onFocusIn);
  }, []);

  useLayoutEffect(() => {
    const list = listRef.current;
    const row = focused.current;
    if (list === null || row === null) return;
    const active = document.activeElement;
    if (active !== null && active !== document.body && active !== list) return;
    const button = rendered.has(row.path) ? rowButtonOf(list, row.path) : null;
    if (button !== null) {
      button.focus({ preventScroll: true });
      if (reveal.current) button.scrollIntoView({ block: 'nearest' });
      reveal.current = false;
    } else if (active !== list) {
      list.focus({ preventScroll: true });
    }
  });

  const onFocus = (event: FocusEvent<HTMLDivElement>) => {
    const path = rowShellOf(event.target)?.dataset.path;
    const entry = path === undefined ? undefined : shown.current.get(path);
    if (path !== undefined && entry !== undefined) focused.current = { path, index: entry.index };
  };
  const onBlur = (event: FocusEvent<HTMLDivElement>) => {
    // A row taken out of the page while focused keeps its place; the focus leaving for nowhere (a
    // click on the page's background) forgets it.
    const from = event.target;
    if (event.relatedTarget !== null || from === listRef.current) return;
    queueMicrotask(() => {
      if (from.isConnected && document.activeElement !== from) focused.current = null;
    });
  };

  /** Up and Down move the focus to the row above or below; Enter on a row opens it, as a button does. */
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
    const list = event.currentTarget;
    const down = event.key === 'ArrowDown';
    if (event.target === list) {
      // The focused row scrolled out: the list scrolls to the row beside it, which takes the focus.
      const row = focused.current;
      if (row === null) return;
      event.preventDefault();
      const at = rowIndexOf(rows, row.path, row.index);
      const next = at < 0 ? -1 : noteRowFrom(rows, at + (down ? 1 : -1), down ? 1 : -1);
      const target = next < 0 ? rows.slice(at, at + 1)[0] : rows.slice(next, next + 1)[0];
      if (target?.kind !== 'note') return;
      focused.current = { path: target.note.path, index: next < 0 ? at : next };
      const drawn = shown.current.has(target.note.path) ? rowButtonOf(list, target.note.path) : null;
      if (drawn !== null) {
        drawn.focus();
        drawn.scrollIntoView({ block: 'nearest' });
        return;
      }
      reveal.current = true;
      const element = scroller.current;
      if (element !== null) element.scrollTop = Math.max(0, focused.current.index * height - element.clientHeight / 2);
      return;
    }
    const current = (event.target as HTMLElement).closest('.pa-row');
    if (current === null) return;
    const buttons = [...list.querySelectorAll<HTMLElement>('.pa-row')];
    const next = buttons[buttons.indexOf(current as HTMLElement) + (down ? 1 : -1)];
    event.preventDefault();
    if (next === undefined) return;
    next.focus();
    next.scrollIntoView({ block: 'nearest' });
  };

  const now = Date.now();
  void clock;
  return (
    <div
      ref={listRef}
      role="list"
      aria-label={label}
      tabIndex={-1}
      className="pa-notes"
      onKeyDown={onKeyDown}
      onFocus={onFocus}
      onBlur={onBlur}
      {...handlers}
    >
      {lead}
      {view.before > 0 && <div aria-hidden="true" style={{ blockSize: view.before }} />}
      {windowRows.map((row) =>
        row.kind === 'section' ? (
          <ScreenSection key={row.key}>{row.label}</ScreenSection>
        ) : (
          <NoteRowView
            key={row.key}
            listItem
            note={row.note}
            strings={strings}
            updated={relativeTime(row.note.updatedAt, strings, now)}
            compact={compactRows}
            selected={row.note.path === selectedPath}
            onOpen={openOf(row.note)}
            {...(swiped.path === row.note.path ? { offset: swiped.offset, reveal: swiped.reveal, releasing: swiped.releasing } : {})}
            rightLabel={row.note.pinned ? strings.list.unpin : strings.list.pin}
            leftLabel={row.note.archived ? strings.list.unarchive : strings.list.archive}
            draggable={draggable}
            folderHint={includeSubfolders ? folderHintOf(row.note.path, folder) : null}
          />
        ),
      )}
      {view.after > 0 && <div aria-hidden="true" style={{ blockSize: view.after }} />}
    </div>
  );
});
