/** The drag separator at the end edge of a pane: pointer drags preview, the release or a key commits. */
import { useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';

export interface PaneResizerProps {
  width: number;
  min: number;
  max: number;
  label: string;
  onPreview: (width: number) => void;
  onCommit: (width: number) => void;
}

/** Pixels one arrow key moves the separator. */
export const RESIZER_KEY_STEP = 16;

export function clampWidth(value: number, min: number, max: number): number {
  return Math.min(max, Math.max(min, Math.round(value)));
}

export function PaneResizer({ width, min, max, label, onPreview, onCommit }: PaneResizerProps) {
  const press = useRef<{ x: number; width: number; lastX: number } | null>(null);
  const [active, setActive] = useState(false);
  const widthAt = (x: number) => {
    const p = press.current!;
    return clampWidth(p.width + (x - p.x), min, max);
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    press.current = { x: event.clientX, width, lastX: event.clientX };
    setActive(true);
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // The pointer is gone already; the release still ends the drag.
    }
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (!press.current) return;
    press.current.lastX = event.clientX;
    onPreview(widthAt(event.clientX));
  };
  const onPointerEnd = (event: PointerEvent<HTMLDivElement>) => {
    if (!press.current) return;
    // A cancelled pointer may report no position of its own: the last move's stands for it.
    const final = widthAt(event.type === 'pointercancel' ? press.current.lastX : event.clientX);
    press.current = null;
    setActive(false);
    try {
      if (event.currentTarget.hasPointerCapture?.(event.pointerId)) event.currentTarget.releasePointerCapture(event.pointerId);
    } catch {
      // Nothing to release.
    }
    onCommit(final);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const step = event.key === 'ArrowLeft' ? -RESIZER_KEY_STEP : event.key === 'ArrowRight' ? RESIZER_KEY_STEP : 0;
    if (step === 0) return;
    event.preventDefault();
    onCommit(clampWidth(width + step, min, max));
  };

  return (
    <div
      className={active ? 'pa-resizer pa-resizer--active' : 'pa-resizer'}
      role="separator"
      tabIndex={0}
      aria-orientation="vertical"
      aria-label={label}
      aria-valuenow={width}
      aria-valuemin={min}
      aria-valuemax={max}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerEnd}
      onPointerCancel={onPointerEnd}
      onKeyDown={onKeyDown}
    />
  );
}
