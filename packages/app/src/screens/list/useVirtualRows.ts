/** The window of rows a long list renders: every row up to 100, else the rows around the view. */
import { useCallback, useEffect, useRef, useState, type UIEvent } from 'react';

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
  const start = Math.max(0, Math.floor(view.offset / rowHeight) - ROWS_BEFORE);
  const end = Math.min(count, start + visible + ROWS_BEYOND);
  return { start, end, before: start * rowHeight, after: Math.max(0, (count - end) * rowHeight) };
}

export function useVirtualRows(count: number, rowHeight: number): RowWindow & { onScroll: (event: UIEvent<HTMLElement>) => void } {
  const [view, setView] = useState<ScrollView>({ offset: 0, height: 0 });
  const frame = useRef<number | null>(null);

  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );

  const onScroll = useCallback((event: UIEvent<HTMLElement>) => {
    if (frame.current !== null) return;
    const target = event.currentTarget;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      const next = { offset: target.scrollTop, height: target.clientHeight };
      setView((prev) => (prev.offset === next.offset && prev.height === next.height ? prev : next));
    });
  }, []);

  return { ...rowWindow(count, rowHeight, view), onScroll };
}
