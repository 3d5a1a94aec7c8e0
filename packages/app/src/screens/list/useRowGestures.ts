/**
 * The swipe and the long press of every row of a long list, heard once by the list around them: a
 * press finds its row by the note path the row carries, and only the row being swiped is drawn with
 * the swipe's offset. A row scrolling into view then brings no handlers, state or timers of its own.
 */
import { useMemo, useRef, useState, type DragEvent, type MouseEvent, type PointerEvent } from 'react';
import type { NoteRecord } from '../../model';
import { useLongPress, useSwipe } from '../../shell/gestures';
import { startNoteDrag } from './NoteRow';

export interface RowGestureActions {
  swipeRight: (note: NoteRecord) => void;
  swipeLeft: (note: NoteRecord) => void;
  longPress: (note: NoteRecord) => void;
}

/** The row being swiped, or that settles after its swipe, and how it is drawn. */
export interface SwipedRow {
  path: string | null;
  offset: number;
  reveal: number;
  releasing: boolean;
}

export interface ListGestureHandlers {
  onPointerDown: (event: PointerEvent<HTMLElement>) => void;
  onPointerMove: (event: PointerEvent<HTMLElement>) => void;
  onPointerUp: (event: PointerEvent<HTMLElement>) => void;
  onPointerCancel: (event: PointerEvent<HTMLElement>) => void;
  onPointerOut: (event: PointerEvent<HTMLElement>) => void;
  onContextMenu: (event: MouseEvent<HTMLElement>) => void;
  onDragStart: (event: DragEvent<HTMLElement>) => void;
}

/** The row element (its shell, which carries the path) an event inside the list happened in. */
export function rowShellOf(target: EventTarget | null): HTMLElement | null {
  return target instanceof Element ? target.closest<HTMLElement>('.pa-row-shell[data-path]') : null;
}

const touchLike = (event: PointerEvent) => event.pointerType === 'touch' || event.pointerType === 'pen';

/**
 * `noteAt(path)` answers the note of a rendered row. Answers the handlers for the list element and
 * the swiped row.
 */
export function useRowGestures(noteAt: (path: string) => NoteRecord | undefined, actions: RowGestureActions) {
  const pressed = useRef<NoteRecord | null>(null);
  const [swipedPath, setSwipedPath] = useState<string | null>(null);
  const latest = useRef({ noteAt, actions });
  latest.current = { noteAt, actions };

  const swipe = useSwipe({
    onRight: () => {
      if (pressed.current) latest.current.actions.swipeRight(pressed.current);
    },
    onLeft: () => {
      if (pressed.current) latest.current.actions.swipeLeft(pressed.current);
    },
  });
  const press = useLongPress(() => {
    if (pressed.current) latest.current.actions.longPress(pressed.current);
  });
  const swipeHandlers = swipe.handlers;

  const handlers = useMemo<ListGestureHandlers>(() => {
    const noteOf = (target: EventTarget | null): NoteRecord | null => {
      const path = rowShellOf(target)?.dataset.path;
      return path === undefined ? null : (latest.current.noteAt(path) ?? null);
    };
    return {
      onPointerDown(event) {
        const note = noteOf(event.target);
        if (note === null) return;
        pressed.current = note;
        if (touchLike(event)) setSwipedPath(note.path);
        swipeHandlers.onPointerDown?.(event);
        press.onPointerDown();
      },
      onPointerMove(event) {
        swipeHandlers.onPointerMove?.(event);
      },
      onPointerUp(event) {
        swipeHandlers.onPointerUp?.(event);
        press.onPointerUp();
      },
      onPointerCancel(event) {
        swipeHandlers.onPointerCancel?.(event);
        press.onPointerUp();
      },
      onPointerOut(event) {
        // Leaving the pressed row ends the long press, as leaving a row with its own handlers does.
        const from = rowShellOf(event.target);
        if (from !== null && from !== rowShellOf(event.relatedTarget)) press.onPointerLeave();
      },
      onContextMenu(event) {
        const note = noteOf(event.target);
        if (note === null) return;
        pressed.current = note;
        press.onContextMenu(event);
      },
      onDragStart(event) {
        const path = rowShellOf(event.target)?.dataset.path;
        if (path !== undefined) startNoteDrag(event, path);
      },
    };
  }, [swipeHandlers, press]);

  const swiped: SwipedRow = { path: swipedPath, offset: swipe.offset, reveal: swipe.reveal, releasing: swipe.releasing };
  return { handlers, swiped };
}
