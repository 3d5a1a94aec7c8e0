/** The window's layout class: how many panes the shell shows. */
import { useEffect, useState } from 'react';

export type Layout = 'mobile' | 'compact' | 'dual' | 'triple';

export function layoutForWidth(width: number): Layout {
  if (width < 600) return 'mobile';
  if (width < 900) return 'compact';
  if (width < 1200) return 'dual';
  return 'triple';
}

/** Whether the list and the open note stand side by side. */
export function showsListAndNote(layout: Layout, landscape: boolean, shortestSide: number): boolean {
  if (layout === 'dual' || layout === 'triple') return true;
  if (layout === 'compact') return landscape || shortestSide >= 600;
  return false;
}

/** The main window's opening size, for a web view that has no size yet. */
const DEFAULT_WIDTH = 1280;
const DEFAULT_HEIGHT = 832;

// A web view whose window is still hidden (the page renders before the window is shown) measures 0:
// the opening size stands in until the first real measurement.
const windowWidth = (): number =>
  typeof window === 'undefined' || !(window.innerWidth > 0) ? DEFAULT_WIDTH : window.innerWidth;
const windowHeight = (): number =>
  typeof window === 'undefined' || !(window.innerHeight > 0) ? DEFAULT_HEIGHT : window.innerHeight;

/**
 * A value measured from the window at mount and again on every resize and turn of the device; a measurement
 * equal to the last one keeps the last one, so that nothing re-renders for it.
 */
function useWindowMeasure<T>(measure: () => T, same: (next: T, previous: T) => boolean): T {
  const [value, setValue] = useState<T>(measure);
  useEffect(() => {
    const update = () =>
      setValue((previous) => {
        const next = measure();
        return same(next, previous) ? previous : next;
      });
    update();
    window.addEventListener('resize', update);
    window.addEventListener('orientationchange', update);
    return () => {
      window.removeEventListener('resize', update);
      window.removeEventListener('orientationchange', update);
    };
  }, [measure, same]);
  return value;
}

const measureLayout = (): Layout => layoutForWidth(windowWidth());

/** The layout of the window's inner width, following resizes and turns of the device. */
export function useLayout(): Layout {
  return useWindowMeasure(measureLayout, Object.is);
}

export interface Orientation {
  /** The window's inner width exceeds its inner height. */
  landscape: boolean;
  /** The smaller of the inner width and height. */
  shortestSide: number;
}

function measureOrientation(): Orientation {
  const width = windowWidth();
  const height = windowHeight();
  return { landscape: width > height, shortestSide: Math.min(width, height) };
}

const sameOrientation = (next: Orientation, previous: Orientation): boolean =>
  next.landscape === previous.landscape && next.shortestSide === previous.shortestSide;

/** The window's orientation, measured at mount and on every resize and turn of the device. */
export function useOrientation(): Orientation {
  return useWindowMeasure(measureOrientation, sameOrientation);
}
