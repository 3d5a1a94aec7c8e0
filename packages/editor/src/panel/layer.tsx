/**
 * The floating layer a popover of the panel is drawn in: an element of its own at the end of the
 * body, placed against its reference (a button, or a point at the caret) with Floating UI and kept
 * there while it is open. Menus longer than the room scroll within it.
 */
import { autoUpdate, computePosition, flip, limitShift, offset, shift, size, type Placement, type VirtualElement } from '@floating-ui/dom';
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

export const LAYER_PAD = 8;

export type LayerReference = Element | VirtualElement;

/** A zero-width reference at the caret: the main selection head's screen place, taken now; null without coordinates. */
export function caretReference(coords: { left: number; top: number; bottom: number } | null): VirtualElement | null {
  if (!coords) return null;
  const rect = { x: coords.left, y: coords.top, left: coords.left, top: coords.top, right: coords.left, bottom: coords.bottom, width: 0, height: coords.bottom - coords.top };
  return { getBoundingClientRect: () => rect };
}

export function PopoverLayer({ reference, placement, children }: { reference: LayerReference; placement: Placement; children: ReactNode }) {
  const [layer] = useState(() => {
    const element = document.createElement('div');
    element.className = 'pp-panel__layer';
    return element;
  });
  // The popover is drawn once the layer is in the document, so that it can take the focus as it mounts.
  const [attached, setAttached] = useState(false);
  const latest = useRef({ reference, placement });
  latest.current = { reference, placement };

  useLayoutEffect(() => {
    document.body.appendChild(layer);
    setAttached(true);
    const place = () => {
      const { reference: ref, placement: preferred } = latest.current;
      void computePosition(ref, layer, {
        strategy: 'fixed',
        placement: preferred,
        middleware: [
          offset(8),
          flip({ padding: LAYER_PAD }),
          shift({ padding: LAYER_PAD, limiter: limitShift() }),
          size({
            padding: LAYER_PAD,
            apply({ availableHeight, elements }) {
              elements.floating.style.setProperty('--pp-menu-max', `${Math.max(120, Math.floor(availableHeight))}px`);
            },
          }),
        ],
      }).then(({ x, y, placement: resolved }) => {
        layer.style.left = `${Math.round(x)}px`;
        layer.style.top = `${Math.round(y)}px`;
        layer.dataset.side = resolved.startsWith('top') ? 'top' : 'bottom';
      });
    };
    const stop = autoUpdate(reference, layer, place);
    return () => {
      stop();
      layer.remove();
    };
  }, [layer, reference]);

  return attached ? createPortal(children, layer) : null;
}
