/**
 * The window of a list whose rows differ in height (search hits hold one to three fragments): only
 * the rows in view and a few around them are drawn, spacers stand in for the others. Heights of rows
 * once drawn are measured and kept; rows not drawn yet count at the mean of the measured ones. The row
 * holding the keyboard focus stays drawn wherever the list is scrolled, so the focus never drops to the
 * page, and moving the focus to a row that is not drawn scrolls it into view first.
 *
 * A new list of rows is painted first with the rows in view alone; the rows around them follow once
 * that frame is painted, so the hits of a search show after the work of the few the user sees.
 */
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type FocusEvent, type RefObject } from 'react';

/** Rows drawn above the view and beyond it. */
const ROWS_BEFORE = 4;
const ROWS_BEYOND = 8;
/** The view's height before the first measurement, in px. */
const FIRST_VIEW_PX = 900;

/** Rows drawn around the view: none while a new list's first frame is painted. */
export interface WindowMargins {
  before: number;
  beyond: number;
}

const AROUND: WindowMargins = { before: ROWS_BEFORE, beyond: ROWS_BEYOND };
const VIEW_ONLY: WindowMargins = { before: 0, beyond: 0 };

/**
 * What the last list measured: the view's height and the mean height of its rows. A list mounted
 * afresh (the hits of the next search) draws its first frame from them instead of from guesses.
 */
const lastSeen = { viewHeight: 0, rowHeight: 0 };

export interface ListView {
  /** Scroll offset of the view from the list's top, in px. */
  offset: number;
  /** 0 before the first measurement. */
  height: number;
}

/** A drawn row and the block size in px of the spacer standing before it. */
export interface WindowPiece {
  index: number;
  gap: number;
}

export interface MeasuredWindow {
  pieces: WindowPiece[];
  /** The spacer after the last drawn row. */
  after: number;
}

/**
 * The rows to draw: those meeting the view, `margins.before` above and `margins.beyond` below, and
 * `keep` (the focused row) when it lies outside; `heightOf` answers a row's known or estimated height.
 */
export function measuredWindow(
  count: number,
  heightOf: (index: number) => number,
  view: ListView,
  keep: number | null = null,
  margins: WindowMargins = AROUND,
): MeasuredWindow {
  if (count === 0) return { pieces: [], after: 0 };
  const tops = new Array<number>(count + 1);
  tops[0] = 0;
  for (let i = 0; i < count; i++) tops[i + 1] = tops[i]! + heightOf(i);
  const viewEnd = view.offset + (view.height > 0 ? view.height : FIRST_VIEW_PX);
  let first = 0;
  while (first < count - 1 && tops[first + 1]! <= view.offset) first++;
  let last = first;
  while (last < count - 1 && tops[last + 1]! < viewEnd) last++;
  const start = Math.max(0, first - margins.before);
  const end = Math.min(count, last + 1 + margins.beyond);
  const drawn: number[] = [];
  if (keep !== null && keep >= 0 && keep < start) drawn.push(keep);
  for (let i = start; i < end; i++) drawn.push(i);
  if (keep !== null && keep >= end && keep < count) drawn.push(keep);
  let previousEnd = 0;
  const pieces = drawn.map((index) => {
    const piece = { index, gap: tops[index]! - previousEnd };
    previousEnd = tops[index + 1]!;
    return piece;
  });
  return { pieces, after: tops[count]! - previousEnd };
}

export interface MeasuredRows extends MeasuredWindow {
  /** The element holding the rows (each drawn row's element carries `data-row` = its index). */
  listRef: RefObject<HTMLDivElement | null>;
  /** Focus handlers for the list: they keep the focused row drawn. */
  onFocus: (event: FocusEvent<HTMLElement>) => void;
  onBlur: (event: FocusEvent<HTMLElement>) => void;
  /** Moves the keyboard focus to the row, scrolling it into view (drawn first when it was not). */
  focusRow: (index: number) => void;
}

function rowIndexOf(element: Element | null): number | null {
  const row = element?.closest<HTMLElement>('[data-row]');
  return row ? Number(row.dataset.row) : null;
}

/**
 * Windowing for `keys` (one per row, stable while the rows stay); `estimate` is the height in px of
 * a row before any was measured. The scrolling element is the list's nearest scrolling ancestor, whose
 * scroll events the hook hears itself.
 */
export function useMeasuredRows(keys: readonly string[], estimate: number): MeasuredRows {
  const listRef = useRef<HTMLDivElement | null>(null);
  // Heights belong to one list of rows: new hits of another query have fragments of their own.
  const heights = useMemo(() => new Map<string, number>(), [keys]);
  const [view, setView] = useState<ListView>(() => ({ offset: 0, height: lastSeen.viewHeight }));
  const [focused, setFocused] = useState<string | null>(null);
  const [measured, setMeasured] = useState(0);
  // The list whose rows around the view are drawn; a new one shows the rows in view first.
  const [around, setAround] = useState<readonly string[] | null>(null);
  const frame = useRef<number | null>(null);
  const pendingFocus = useRef<string | null>(null);
  const viewRead = useRef(false);
  const scrolling = useRef<HTMLElement | null>(null);

  // Found once: reading the ancestors' computed styles makes the browser work out every style first.
  const scroller = useCallback((): HTMLElement | null => {
    const list = listRef.current;
    const known = scrolling.current;
    if (known !== null && list !== null && known.contains(list)) return known;
    scrolling.current = null;
    for (let at = list?.parentElement ?? null; at !== null; at = at.parentElement) {
      const { overflowY } = getComputedStyle(at);
      if (overflowY === 'auto' || overflowY === 'scroll') return (scrolling.current = at);
    }
    return null;
  }, []);

  const readView = useCallback(() => {
    const list = listRef.current;
    const outer = scroller();
    if (list === null || outer === null) return;
    const top = list.getBoundingClientRect().top - outer.getBoundingClientRect().top + outer.scrollTop;
    const next = { offset: Math.max(0, outer.scrollTop - top), height: outer.clientHeight };
    if (next.height > 0) lastSeen.viewHeight = next.height;
    setView((prev) => (prev.offset === next.offset && prev.height === next.height ? prev : next));
  }, [scroller]);

  // The view is read in the frame after a scroll, at most once a frame.
  useEffect(() => {
    const outer = scroller();
    if (outer === null) return undefined;
    const onScroll = () => {
      if (frame.current !== null) return;
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        readView();
      });
    };
    outer.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      outer.removeEventListener('scroll', onScroll);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      frame.current = null;
    };
  }, [scroller, readView]);

  // Once the first frame of a new list is painted, the rows around the view are drawn too.
  useEffect(() => {
    if (around === keys) return undefined;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const painted = requestAnimationFrame(() => {
      timer = setTimeout(() => setAround(keys), 0);
    });
    return () => {
      cancelAnimationFrame(painted);
      if (timer !== null) clearTimeout(timer);
    };
  }, [keys, around]);

  let known = 0;
  let total = 0;
  for (const height of heights.values()) {
    known++;
    total += height;
  }
  const fallback = known > 0 ? total / known : lastSeen.rowHeight > 0 ? lastSeen.rowHeight : estimate;
  const heightOf = (index: number) => heights.get(keys[index]!) ?? fallback;
  const focusedIndex = focused === null ? -1 : keys.indexOf(focused);
  const window = measuredWindow(keys.length, heightOf, view, focusedIndex >= 0 ? focusedIndex : null, around === keys ? AROUND : VIEW_ONLY);
  void measured;

  // Measures the rows just drawn; a height that was not known yet redraws the window once more.
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null) return;
    let changed = false;
    for (const row of list.querySelectorAll<HTMLElement>(':scope > [data-row]')) {
      const key = keys[Number(row.dataset.row)];
      if (key === undefined) continue;
      const height = row.offsetHeight;
      if (heights.get(key) !== height) {
        heights.set(key, height);
        changed = true;
      }
    }
    if (changed) {
      let sum = 0;
      for (const height of heights.values()) sum += height;
      if (heights.size > 0) lastSeen.rowHeight = sum / heights.size;
      setMeasured((n) => n + 1);
    }
    // The view is read once the rows are laid out (a read that costs no layout of its own then).
    if (!viewRead.current || view.height === 0) {
      viewRead.current = true;
      readView();
    }
    const wanted = pendingFocus.current;
    if (wanted !== null) {
      const index = keys.indexOf(wanted);
      const row = list.querySelector<HTMLElement>(`:scope > [data-row="${index}"]`);
      if (row !== null) {
        pendingFocus.current = null;
        const target = row.querySelector<HTMLElement>('button, [tabindex]') ?? row;
        target.focus({ preventScroll: true });
        row.scrollIntoView({ block: 'nearest' });
      }
    }
  });

  const focusRow = useCallback(
    (index: number) => {
      const key = keys[index];
      const outer = scroller();
      const list = listRef.current;
      if (key === undefined || outer === null || list === null) return;
      pendingFocus.current = key;
      setFocused(key);
      const row = list.querySelector<HTMLElement>(`:scope > [data-row="${index}"]`);
      if (row === null) {
        // Not drawn: scroll to where it stands, so that the next window draws it.
        let top = 0;
        for (let i = 0; i < index; i++) top += heights.get(keys[i]!) ?? fallback;
        const listTop = list.getBoundingClientRect().top - outer.getBoundingClientRect().top + outer.scrollTop;
        outer.scrollTop = listTop + top - outer.clientHeight / 3;
        readView();
      } else {
        setMeasured((n) => n + 1);
      }
    },
    [keys, scroller, heights, fallback, readView],
  );

  const onFocus = useCallback(
    (event: FocusEvent<HTMLElement>) => {
      const index = rowIndexOf(event.target);
      setFocused(index === null ? null : (keys[index] ?? null));
    },
    [keys],
  );
  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    // Focus leaving the list (not moving to another row of it) lets the row go with the window.
    if (rowIndexOf(event.relatedTarget as Element | null) === null) setFocused(null);
  }, []);

  return { ...window, listRef, onFocus, onBlur, focusRow };
}
