/** A search fragment as React nodes, each matched range in a mark element; never markup built from text. */
import type { ReactNode } from 'react';

export function highlightFragment(text: string, ranges: readonly (readonly [number, number])[]): ReactNode {
  if (ranges.length === 0) return text;
  const pieces: ReactNode[] = [];
  let end = 0;
  for (const [start, stop] of ranges) {
    if (start > end) pieces.push(text.slice(end, start));
    pieces.push(
      <mark key={pieces.length} className="pa-hit__mark">
        {text.slice(Math.max(start, end), stop)}
      </mark>,
    );
    end = Math.max(end, stop);
  }
  if (end < text.length) pieces.push(text.slice(end));
  return pieces;
}
