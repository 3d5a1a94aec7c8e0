/** The window of rows a long list renders: every row up to 100, else the rows around the view. */
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

/** Lists of this many rows or fewer render whole. */
export const WINDOWING_THRESHOLD = 100;
const ROWS_BEFORE = 20;
const ROWS_BEYOND = 40;
const FIRST_VIEW_ROWS = 12;

export interface RowWindow {
  start: number;
  end: number;
  /** Block size in px of the spacers before and after the rendered rows. */
  before: number;
  after: number;
}

export interface ScrollView {
  offset: number;
  /** 0 before the first measurement. */
  height: number;
}

export function rowWindow(count: number, rowHeight: number, view: ScrollView): RowWindow {
  if (count <= WINDOWING_THRESHOLD) return { start: 0, end: count, before: 0, after: 0 };
  const height = view.height > 0 ? view.height : FIRST_VIEW_ROWS * rowHeight;
  const visible = Math.ceil(height / rowHeight);
  // An offset left from a longer list (the view scrolled far down before a folder with fewer notes
  // was chosen) stands for the end of this one: the window never starts past the rows.
  const offset = Math.min(view.offset, Math.max(0, count * rowHeight - view.height));
  const start = Math.max(0, Math.floor(offset / rowHeight) - ROWS_BEFORE);
  const end = Math.min(count, start + visible + ROWS_BEYOND);
  return { start, end, before: start * rowHeight, after: Math.max(0, (count - end) * rowHeight) };
}

/** The window of a list of `count` rows placed by rows of `rowHeight` px. */
export interface TakenWindow {
  count: number;
  rowHeight: number;
  window: RowWindow;
}

const sameWindow = (a: RowWindow, b: RowWindow) => a.start === b.start && a.end === b.end && a.before === b.before && a.after === b.after;

/**
 * The window to draw, given the one the offset stands for (`next`) and the windows drawn last, newest
 * first. At the end of a list the browser clamps the offset to the height the rows are drawn at, and
 * that height moves with the rows the window draws (a month's caption, or a note without a snippet, is
 * drawn shorter than the row it is counted as): the offset of one window can stand for another whose
 * offset stands for the first again, and the list would draw the two by turns every frame. A window
 * that brings back the one before the last at the end of the list is therefore not taken while the
 * last one starts no later (it draws every row the other would, and more above).
 */
export function settledWindow(next: TakenWindow, taken: readonly TakenWindow[]): RowWindow {
  const [last, beforeLast] = taken;
  if (last === undefined || beforeLast === undefined) return next.window;
  const sameList = (t: TakenWindow) => t.count === next.count && t.rowHeight === next.rowHeight;
  const atEnd = next.window.end === next.count && last.window.end === next.count;
  if (atEnd && sameList(last) && sameList(beforeLast) && sameWindow(beforeLast.window, next.window) && last.window.start <= next.window.start) {
    return last.window;
  }
  return next.window;
}

/**
 * The window for a list of `count` rows in the scroll container `scroller`, whose scroll events the
 * hook hears itself: the offset and visible height are read in the next animation frame, further
 * events ignored while a frame is pending. When `listKey` changes (another folder, tag or scope) the
 * list starts again at its top: the window at once, the container as it is drawn.
 */
export function useVirtualRows(count: number, rowHeight: number, listKey: string, scroller: RefObject<HTMLElement | null>): RowWindow {
  const [view, setView] = useState<ScrollView>({ offset: 0, height: 0 });
  const [shownKey, setShownKey] = useState(listKey);
  let current = view;
  if (shownKey !== listKey) {
    setShownKey(listKey);
    current = { offset: 0, height: view.height };
    setView(current);
  }

  useLayoutEffect(() => {
    const element = scroller.current;
    if (element) element.scrollTop = 0;
  }, [listKey, scroller]);

  useEffect(() => {
    const element = scroller.current;
    if (element === null) return undefined;
    let frame: number | null = null;
    const onScroll = () => {
      if (frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        const next = { offset: element.scrollTop, height: element.clientHeight };
        setView((prev) => (prev.offset === next.offset && prev.height === next.height ? prev : next));
      });
    };
    element.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      element.removeEventListener('scroll', onScroll);
      if (frame !== null) cancelAnimationFrame(frame);
    };
  }, [scroller]);

  // The windows drawn last, newest first, forgotten with the list.
  const taken = useRef<{ key: string; windows: TakenWindow[] }>({ key: listKey, windows: [] });
  if (taken.current.key !== listKey) taken.current = { key: listKey, windows: [] };
  const next = { count, rowHeight, window: rowWindow(count, rowHeight, current) };
  const drawn = settledWindow(next, taken.current.windows);
  const [last] = taken.current.windows;
  if (last === undefined || last.count !== count || last.rowHeight !== rowHeight || !sameWindow(last.window, drawn)) {
    taken.current.windows = [{ count, rowHeight, window: drawn }, ...taken.current.windows.slice(0, 1)];
  }
  return drawn;
}

/** The block size most of `heights` share (told apart to a tenth of a px), or null when none is above 0. */
export function commonHeight(heights: readonly number[]): number | null {
  const counts = new Map<number, { height: number; count: number }>();
  let best: { height: number; count: number } | null = null;
  for (const height of heights) {
    if (!(height > 0)) continue;
    const key = Math.round(height * 10);
    const group = counts.get(key) ?? { height, count: 0 };
    group.count++;
    counts.set(key, group);
    if (best === null || group.count > best.count) best = group;
  }
  return best === null ? null : best.height;
}

/**
 * The block size the note rows of `list` are drawn at, measured once the first rows of a list are
 * drawn (again for another list, `listKey`, and when the rows turn compact or back): the title, two
 * lines of snippet and the meta line make a row taller than its least height, and a window placed by
 * the least height shows other rows than the offset stands for. Null until measured (and where
 * nothing is laid out).
 */
export function useDrawnRowHeight(list: RefObject<HTMLElement | null>, compact: boolean, listKey: string): number | null {
  const [drawn, setDrawn] = useState<{ compact: boolean; height: number } | null>(null);
  const measuredFor = useRef<string | null>(null);
  useLayoutEffect(() => {
    const element = list.current;
    const key = `${compact}\n${listKey}`;
    if (element === null || measuredFor.current === key) return;
    const items = [...element.querySelectorAll<HTMLElement>(':scope > [role=listitem]')].slice(0, 40);
    if (items.length === 0) return;
    measuredFor.current = key;
    const height = commonHeight(items.map((item) => item.getBoundingClientRect().height));
    if (height !== null) setDrawn((last) => (last !== null && last.compact === compact && last.height === height ? last : { compact, height }));
  });
  return drawn !== null && drawn.compact === compact ? drawn.height : null;
}
