import { useMemo, useRef, useState, type PointerEvent } from 'react';

/** Travel under which a gesture has not yet chosen its axis. */
export const swipeSlop = 6;
/** Furthest a row follows the finger. */
export const swipeMax = 132;
/** Offset from which letting go runs the action (and the row reads as armed). */
export const swipeThreshold = 96;
/** A flick faster than this (px per ms) in the swipe's direction runs the action at any offset. */
export const swipeFlingVelocity = 0.8;

export type HapticKind = 'light';

export interface SwipeOptions {
  disabled?: boolean;
  /** Swipe towards the end (a positive offset). */
  onRight?: () => void;
  /** Swipe towards the start (a negative offset). */
  onLeft?: () => void;
  haptic?: (kind: HapticKind) => void;
}

export interface SwipeHandlers {
  onPointerDown: (event: PointerEvent<HTMLElement>) => void;
  onPointerMove: (event: PointerEvent<HTMLElement>) => void;
  onPointerUp: (event: PointerEvent<HTMLElement>) => void;
  onPointerCancel: (event: PointerEvent<HTMLElement>) => void;
}

export interface SwipeState {
  /** Pixels the row is displaced by, signed; 0 at rest. */
  offset: number;
  /** How far the underlay shows, 0 to 1. */
  reveal: number;
  armed: boolean;
  /** From a release until the next press: the row animates back. */
  releasing: boolean;
  /** Empty when the swipe is inactive. */
  handlers: Partial<SwipeHandlers>;
}

type Axis = 'none' | 'x' | 'y';

interface Gesture {
  x: number;
  y: number;
  axis: Axis;
  lastX: number;
  lastTime: number;
  velocity: number;
  offset: number;
  armed: boolean;
}

const swipePointer = (event: PointerEvent) => event.pointerType === 'touch' || event.pointerType === 'pen';

/**
 * A horizontal swipe for touch and pen; a mouse pointer starts nothing. The gesture's own data lives
 * outside the rendered state, so a move renders again only when the offset changes, and the handlers
 * keep their identity while the swipe stays active.
 */
export function useSwipe({ disabled = false, onRight, onLeft, haptic }: SwipeOptions): SwipeState {
  const [offset, setOffset] = useState(0);
  const [releasing, setReleasing] = useState(false);
  const gesture = useRef<Gesture | null>(null);
  const latest = useRef({ onRight, onLeft, haptic });
  latest.current = { onRight, onLeft, haptic };
  const active = !disabled && (onRight !== undefined || onLeft !== undefined);

  const handlers = useMemo<Partial<SwipeHandlers>>(() => {
    if (!active) return {};
    const end = () => {
      const g = gesture.current;
      if (!g) return;
      gesture.current = null;
      setOffset(0);
      setReleasing(true);
      if (g.axis !== 'x' || g.offset === 0) return;
      const direction = Math.sign(g.offset);
      const flung = Math.abs(g.velocity) > swipeFlingVelocity && Math.sign(g.velocity) === direction;
      if (Math.abs(g.offset) < swipeThreshold && !flung) return;
      if (direction > 0) latest.current.onRight?.();
      else latest.current.onLeft?.();
    };
    return {
      onPointerDown(event) {
        if (!swipePointer(event)) return;
        gesture.current = {
          x: event.clientX,
          y: event.clientY,
          axis: 'none',
          lastX: event.clientX,
          lastTime: event.timeStamp,
          velocity: 0,
          offset: 0,
          armed: false,
        };
        setReleasing(false);
      },
      onPointerMove(event) {
        const g = gesture.current;
        if (!g || !swipePointer(event)) return;
        const dx = event.clientX - g.x;
        const dy = event.clientY - g.y;
        if (g.axis === 'none') {
          if (Math.abs(dx) < swipeSlop && Math.abs(dy) < swipeSlop) return;
          g.axis = Math.abs(dx) > Math.abs(dy) ? 'x' : 'y';
          if (g.axis === 'x') {
            try {
              event.currentTarget.setPointerCapture(event.pointerId);
            } catch {
              // The pointer is gone already; its up or cancel ends the gesture all the same.
            }
          }
        }
        if (g.axis !== 'x') return;
        g.velocity = (event.clientX - g.lastX) / Math.max(1, event.timeStamp - g.lastTime);
        g.lastX = event.clientX;
        g.lastTime = event.timeStamp;
        const { onRight: right, onLeft: left, haptic: feedback } = latest.current;
        const allowed = dx > 0 ? right !== undefined : dx < 0 ? left !== undefined : false;
        g.offset = allowed ? Math.max(-swipeMax, Math.min(swipeMax, dx)) : 0;
        if (Math.abs(g.offset) >= swipeThreshold) {
          if (!g.armed) {
            g.armed = true;
            feedback?.('light');
          }
        } else {
          g.armed = false;
        }
        setOffset(g.offset);
      },
      onPointerUp: end,
      onPointerCancel: end,
    };
  }, [active]);

  return {
    offset,
    reveal: Math.min(1, Math.abs(offset) / swipeThreshold),
    armed: Math.abs(offset) >= swipeThreshold,
    releasing,
    handlers,
  };
}
