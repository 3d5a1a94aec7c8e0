/**
 * Moving the window by dragging the page's own title bar: a primary press on an element that carries
 * the drag-region marker hands the move to the host, which follows the pointer until it is released.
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

/** Listens for presses on drag regions anywhere in the document; answers the stop function. */
export function bindDragRegions(doc: Document = document): () => void {
  const onMouseDown = (event: MouseEvent) => {
    if (!startsWindowDrag(event)) return;
    event.preventDefault();
    void startDraggingWindow().catch(() => undefined);
  };
  doc.addEventListener('mousedown', onMouseDown);
  return () => doc.removeEventListener('mousedown', onMouseDown);
}
