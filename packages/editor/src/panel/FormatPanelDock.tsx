/**
 * Where the formatting panel sits on the note editor screen: in a bar at the bottom or the top, or
 * floating over the text in a box the user drags by its grip (or moves with the arrow keys on it).
 * A moved box is handed out as a spot, which the screen keeps in the appearance record.
 */
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import { Dots } from './icons';
import { clampPosition, KEY_STEP, spotOf, spotStyle, type PanelSpot, type Size } from './spot';

export type PanelPlacement = 'bottom' | 'top' | 'floating';

export interface FormatPanelDockProps {
  placement: PanelPlacement;
  spot: PanelSpot | null;
  /** The window layout is narrow (under 900 px): a bottom bar goes below the status line, next to an on-screen keyboard. */
  mobile: boolean;
  onMove(spot: PanelSpot): void;
  /** The accessible name of the floating box's grip. */
  gripLabel: string;
  children: ReactNode;
}

export function FormatPanelDock({ placement, spot, mobile, onMove, gripLabel, children }: FormatPanelDockProps) {
  if (placement !== 'floating') {
    const classes = ['pa-editor__panel', `pa-editor__panel--${placement}`];
    if (mobile && placement === 'bottom') classes.push('pa-editor__panel--keyboard');
    return <div className={classes.join(' ')}>{children}</div>;
  }
  return (
    <FloatingBox spot={spot} onMove={onMove} gripLabel={gripLabel}>
      {children}
    </FloatingBox>
  );
}

interface Drag {
  pointerX: number;
  pointerY: number;
  left: number;
  top: number;
}

function sameSpot(a: PanelSpot, b: PanelSpot): boolean {
  return a.side === b.side && a.block === b.block && a.inline === b.inline && a.offset === b.offset;
}

function FloatingBox({ spot, onMove, gripLabel, children }: Pick<FormatPanelDockProps, 'spot' | 'onMove' | 'gripLabel' | 'children'>) {
  const box = useRef<HTMLDivElement>(null);
  const [sizes, setSizes] = useState<{ area: Size; box: Size } | null>(null);
  const [dragAt, setDragAt] = useState<{ x: number; y: number } | null>(null);
  // A spot handed out and not yet come back through the properties.
  const [moved, setMoved] = useState<PanelSpot | null>(null);
  const drag = useRef<Drag | null>(null);
  // Where the arrow keys last put the box: presses quicker than the page redraws go on from there.
  const keyAt = useRef<{ x: number; y: number } | null>(null);

  // A spot handed out is dropped once it has come back; an older one coming back meanwhile keeps it.
  useEffect(() => setMoved((mine) => (mine !== null && (spot === null || !sameSpot(mine, spot)) ? mine : null)), [spot]);

  // The area (the offset parent) and the box are measured now and whenever either changes size.
  useLayoutEffect(() => {
    const element = box.current;
    const area = element?.offsetParent;
    if (!element || !(area instanceof HTMLElement)) return;
    const measure = () => {
      keyAt.current = null;
      setSizes({ area: { width: area.clientWidth, height: area.clientHeight }, box: { width: element.offsetWidth, height: element.offsetHeight } });
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(area);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  /** The box's left and top within the area as it stands now. */
  const place = (): { x: number; y: number } | null => {
    const element = box.current;
    const area = element?.offsetParent;
    if (!element || !(area instanceof HTMLElement)) return null;
    const a = area.getBoundingClientRect();
    const b = element.getBoundingClientRect();
    return { x: b.left - a.left - area.clientLeft, y: b.top - a.top - area.clientTop };
  };
  const measured = () => {
    const element = box.current;
    const area = element?.offsetParent;
    if (!element || !(area instanceof HTMLElement)) return null;
    return { area: { width: area.clientWidth, height: area.clientHeight }, box: { width: element.offsetWidth, height: element.offsetHeight } };
  };
  const hand = (x: number, y: number) => {
    const now = measured();
    if (!now) return;
    const next = spotOf(x, y, now.area, now.box);
    setMoved(next);
    onMove(next);
  };

  const onPointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    keyAt.current = null;
    const at = place();
    if (!at) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    drag.current = { pointerX: event.clientX, pointerY: event.clientY, left: at.x, top: at.y };
    setDragAt(at);
  };
  const onPointerMove = (event: PointerEvent) => {
    const start = drag.current;
    const now = measured();
    if (!start || !now) return;
    setDragAt(clampPosition(start.left + event.clientX - start.pointerX, start.top + event.clientY - start.pointerY, now.area, now.box));
  };
  const onPointerEnd = () => {
    if (!drag.current) return;
    drag.current = null;
    if (dragAt) hand(dragAt.x, dragAt.y);
    setDragAt(null);
  };
  const onKeyDown = (event: KeyboardEvent) => {
    const step = { ArrowLeft: [-KEY_STEP, 0], ArrowRight: [KEY_STEP, 0], ArrowUp: [0, -KEY_STEP], ArrowDown: [0, KEY_STEP] }[event.key];
    const at = keyAt.current ?? place();
    const now = measured();
    if (!step || !at || !now) return;
    event.preventDefault();
    const next = clampPosition(at.x + step[0]!, at.y + step[1]!, now.area, now.box);
    keyAt.current = next;
    hand(next.x, next.y);
  };

  const style = dragAt ? { left: `${dragAt.x}px`, top: `${dragAt.y}px` } : spotStyle(moved ?? spot, sizes?.area ?? null, sizes?.box ?? null);
  return (
    <div ref={box} className="pa-editor__panel pa-editor__panel--float" style={style}>
      <button
        type="button"
        className="pa-editor__grip"
        aria-label={gripLabel}
        title={gripLabel}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerEnd}
        onPointerCancel={onPointerEnd}
        onKeyDown={onKeyDown}
        onBlur={() => {
          keyAt.current = null;
        }}
      >
        <Dots columns={2} rows={3} />
      </button>
      {children}
    </div>
  );
}
