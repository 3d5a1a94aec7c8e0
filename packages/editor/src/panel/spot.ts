/**
 * Where the floating panel sits in its area: a spot names the nearer horizontal and vertical edges
 * and the distances from them, so that the panel keeps to its corner when the area is resized.
 */

/** The floating panel's place, as the appearance record stores it. */
export interface PanelSpot {
  side: 'start' | 'end';
  block: 'start' | 'end';
  inline: number;
  offset: number;
}

export interface Size {
  width: number;
  height: number;
}

/** How far above the area's bottom edge a panel without a spot sits. */
export const FLOAT_GAP = 16;
/** How far an arrow key moves the floating panel. */
export const KEY_STEP = 16;

const room = (area: number, box: number) => Math.max(0, area - box);

/** The box's left and top clamped into the area. */
export function clampPosition(x: number, y: number, area: Size, box: Size): { x: number; y: number } {
  return { x: Math.min(Math.max(0, x), room(area.width, box.width)), y: Math.min(Math.max(0, y), room(area.height, box.height)) };
}

/** The spot of a box at x, y: measured from the edges nearer the box's centre. */
export function spotOf(x: number, y: number, area: Size, box: Size): PanelSpot {
  const side = x + box.width / 2 < area.width / 2 ? 'start' : 'end';
  const block = y + box.height / 2 < area.height / 2 ? 'start' : 'end';
  return {
    side,
    block,
    inline: side === 'start' ? Math.round(x) : Math.round(Math.max(0, area.width - (x + box.width))),
    offset: block === 'start' ? Math.round(y) : Math.round(Math.max(0, area.height - (y + box.height))),
  };
}

/**
 * The box's place as CSS insets. Without a spot: centred, `FLOAT_GAP` above the bottom. With one:
 * its distances from its edges, each capped at the room left once the sizes are known.
 */
export function spotStyle(spot: PanelSpot | null, area: Size | null, box: Size | null): Record<string, string> {
  if (!spot) {
    if (area && box) return { left: `${Math.round(room(area.width, box.width) / 2)}px`, top: `${Math.round(Math.max(0, area.height - box.height - FLOAT_GAP))}px` };
    return { left: '50%', transform: 'translateX(-50%)', bottom: `${FLOAT_GAP}px` };
  }
  const cap = (value: number, areaSize: number | undefined, boxSize: number | undefined) =>
    areaSize === undefined || boxSize === undefined ? value : Math.min(value, room(areaSize, boxSize));
  const inline = cap(spot.inline, area?.width, box?.width);
  const offset = cap(spot.offset, area?.height, box?.height);
  return { [spot.side === 'start' ? 'left' : 'right']: `${inline}px`, [spot.block === 'start' ? 'top' : 'bottom']: `${offset}px` };
}
