/**
 * The list screens' gestures beside the kit's swipe: a long press (or a context-menu click) on a row,
 * and a pull down at the top of a list, with one finger for search and two for a sync run.
 */
import { useEffect, useMemo, useRef, useState, type MouseEvent, type TouchEvent } from 'react';
import type { HapticKind } from '@pernoka/ui';

export { useSwipe, type SwipeOptions, type SwipeState } from '@pernoka/ui';

/** Milliseconds a press is held before it counts as a long press. */
export const LONG_PRESS_MS = 500;
/** Pixels of pull that make full progress. */
export const PULL_DISTANCE = 64;

export interface LongPressHandlers {
  onPointerDown: () => void;
  onPointerUp: () => void;
  onPointerLeave: () => void;
  onContextMenu: (event: MouseEvent) => void;
}

export function useLongPress(action: () => void, haptic?: (kind: HapticKind) => void): LongPressHandlers {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef({ action, haptic });
  latest.current = { action, haptic };

  useEffect(
    () => () => {
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  return useMemo(() => {
    const cancel = () => {
      if (timer.current === null) return;
      clearTimeout(timer.current);
      timer.current = null;
    };
    return {
      onPointerDown() {
        cancel();
        timer.current = setTimeout(() => {
          timer.current = null;
          latest.current.haptic?.('light');
          latest.current.action();
        }, LONG_PRESS_MS);
      },
      onPointerUp: cancel,
      onPointerLeave: cancel,
      onContextMenu(event) {
        event.preventDefault();
        cancel();
        latest.current.action();
      },
    };
  }, []);
}

export interface PullOptions {
  disabled?: boolean;
  onPullToRefresh: () => void;
  onPullToSearch: () => void;
}

export interface PullHandlers {
  onTouchStart: (event: TouchEvent<HTMLElement>) => void;
  onTouchMove: (event: TouchEvent<HTMLElement>) => void;
  onTouchEnd: (event: TouchEvent<HTMLElement>) => void;
}

export function usePullGesture({ disabled = false, onPullToRefresh, onPullToSearch }: PullOptions): {
  progress: number;
  handlers: PullHandlers;
} {
  const [progress, setProgress] = useState(0);
  const gesture = useRef<{ y: number; fingers: number; progress: number } | null>(null);
  const latest = useRef({ disabled, onPullToRefresh, onPullToSearch });
  latest.current = { disabled, onPullToRefresh, onPullToSearch };

  const handlers = useMemo<PullHandlers>(
    () => ({
      onTouchStart(event) {
        if (latest.current.disabled || event.currentTarget.scrollTop > 0) return;
        const first = event.touches[0];
        if (!first) return;
        gesture.current = { y: first.clientY, fingers: event.touches.length, progress: 0 };
      },
      onTouchMove(event) {
        const g = gesture.current;
        const first = event.touches[0];
        if (!g || !first) return;
        g.fingers = Math.max(g.fingers, event.touches.length);
        const dy = first.clientY - g.y;
        g.progress = dy <= 0 ? 0 : Math.min(1, dy / PULL_DISTANCE);
        setProgress(g.progress);
      },
      onTouchEnd() {
        const g = gesture.current;
        gesture.current = null;
        setProgress(0);
        if (!g || g.progress < 1) return;
        if (g.fingers >= 2) latest.current.onPullToRefresh();
        else latest.current.onPullToSearch();
      },
    }),
    [],
  );
  return { progress, handlers };
}
