/**
 * Moving the window by dragging the page's own title bar: a primary press on an element that carries
 * the drag-region marker, then a move, hands the move to the host, which follows the pointer until
 * it is released.
 */
import { invoke } from '../bridge';
import { MAIN_WINDOW } from './window';

/** The attribute (with the value "true") that makes an element a handle for moving the window. */
export const DRAG_REGION_ATTRIBUTE = 'data-drag-region';

export async function startDraggingWindow(label = MAIN_WINDOW): Promise<void> {
  await invoke('plugin:window|start_dragging', { label });
}

/** Whether a press should move the window: the primary button, once, on a marked element itself. */
export function startsWindowDrag(event: Pick<MouseEvent, 'button' | 'detail' | 'target'>): boolean {
  if (event.button !== 0 || event.detail > 1) return false;
  const target = event.target;
  return target instanceof Element && target.getAttribute(DRAG_REGION_ATTRIBUTE) === 'true';
}

/** Pixels the pointer travels with the button held before the move is handed to the host. */
export const DRAG_START_DISTANCE = 2;

/**
 * Listens for presses on drag regions anywhere in the document; answers the stop function. The move
 * starts once the held pointer travels, not at the press, so the host's move never swallows the
 * second click of a double click (which maximises the window).
 */
export function bindDragRegions(doc: Document = document): () => void {
  let pressed: { x: number; y: number } | null = null;
  const onMouseDown = (event: MouseEvent) => {
    pressed = startsWindowDrag(event) ? { x: event.screenX, y: event.screenY } : null;
  };
  const onMouseMove = (event: MouseEvent) => {
    if (pressed === null) return;
    if ((event.buttons & 1) === 0) {
      pressed = null;
      return;
    }
    if (Math.hypot(event.screenX - pressed.x, event.screenY - pressed.y) < DRAG_START_DISTANCE) return;
    pressed = null;
    event.preventDefault();
    void startDraggingWindow().catch(() => undefined);
  };
  const forget = () => {
    pressed = null;
  };
  doc.addEventListener('mousedown', onMouseDown);
  doc.addEventListener('mousemove', onMouseMove);
  doc.addEventListener('mouseup', forget);
  return () => {
    doc.removeEventListener('mousedown', onMouseDown);
    doc.removeEventListener('mousemove', onMouseMove);
    doc.removeEventListener('mouseup', forget);
  };
}
