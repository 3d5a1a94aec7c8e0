import { describe, expect, it } from 'vitest';
import { measuredWindow } from '../../../src/screens/search/useMeasuredRows';

/** Rows of 100 px, except those given. */
const heights = (special: Record<number, number> = {}) => (index: number) => special[index] ?? 100;
const drawn = (window: ReturnType<typeof measuredWindow>) => window.pieces.map((piece) => piece.index);
/** The spacers and the drawn rows add up to the whole list. */
const total = (window: ReturnType<typeof measuredWindow>, heightOf: (i: number) => number) =>
  window.pieces.reduce((sum, piece) => sum + piece.gap + heightOf(piece.index), 0) + window.after;

describe('measuredWindow', () => {
  it.each([
    // count, view, keep, first drawn, last drawn
    [200, { offset: 0, height: 800 }, null, 0, 15],
    [200, { offset: 5000, height: 800 }, null, 46, 65],
    [200, { offset: 19_500, height: 800 }, null, 191, 199],
    [5, { offset: 0, height: 800 }, null, 0, 4],
    [200, { offset: 0, height: 0 }, null, 0, 16],
  ])('draws the rows meeting the view and a few around them (%i rows at %o)', (count, view, keep, first, last) => {
    const window = measuredWindow(count, heights(), view, keep);
    const indices = drawn(window);
    expect([indices[0], indices.at(-1)]).toEqual([first, last]);
    expect(indices).toEqual(Array.from({ length: last - first + 1 }, (_, i) => first + i));
    expect(total(window, heights())).toBe(count * 100);
  });

  it('keeps the focused row drawn on either side of the window, with spacers between', () => {
    const above = measuredWindow(200, heights(), { offset: 10_000, height: 800 }, 3);
    expect(drawn(above)[0]).toBe(3);
    expect(above.pieces[0]!.gap).toBe(300);
    expect(above.pieces[1]).toEqual({ index: 96, gap: 9600 - 400 });
    expect(total(above, heights())).toBe(20_000);

    const below = measuredWindow(200, heights(), { offset: 0, height: 800 }, 150);
    expect(drawn(below).at(-1)).toBe(150);
    expect(below.after).toBe(49 * 100);
    expect(total(below, heights())).toBe(20_000);
    // A focused row inside the window is drawn once.
    expect(drawn(measuredWindow(200, heights(), { offset: 0, height: 800 }, 2)).filter((i) => i === 2)).toHaveLength(1);
  });

  it('places rows by their own heights', () => {
    const tall = heights({ 0: 2000, 1: 2000 });
    const window = measuredWindow(50, tall, { offset: 2500, height: 400 }, null);
    expect(drawn(window)[0]).toBe(0);
    expect(drawn(window)).toContain(1);
    expect(drawn(window).at(-1)).toBe(9);
    expect(total(window, tall)).toBe(4000 + 48 * 100);
    expect(measuredWindow(0, tall, { offset: 0, height: 400 })).toEqual({ pieces: [], after: 0 });
  });
});
