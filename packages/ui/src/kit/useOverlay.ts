import { useEffect, useId, useRef } from 'react';

const focusableSelector = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(',');

/** The focusable elements inside the container, in document order, that are rendered (or have focus). */
export function focusableElements(container: Element): HTMLElement[] {
  const active = container.ownerDocument.activeElement;
  return Array.from(container.querySelectorAll<HTMLElement>(focusableSelector)).filter(
    (el) => el.offsetParent !== null || el === active,
  );
}

export interface OverlayOptions {
  open: boolean;
  onClose: () => void;
  closeOnEscape?: boolean;
  trapFocus?: boolean;
  restoreFocus?: boolean;
  autoFocus?: boolean;
}

/**
 * Focus handling of a modal surface: focus moves in when it opens, Tab stays inside, Escape closes,
 * and focus goes back to where it was when it closes.
 */
export function useOverlay<T extends HTMLElement = HTMLDivElement>({
  open,
  onClose,
  closeOnEscape = true,
  trapFocus = true,
  restoreFocus = true,
  autoFocus = true,
}: OverlayOptions) {
  const ref = useRef<T | null>(null);
  const titleId = `p-overlay-title-${useId()}`;
  const options = useRef({ restoreFocus, autoFocus });
  options.current = { restoreFocus, autoFocus };

  useEffect(() => {
    if (!open || typeof document === 'undefined') return;
    let previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const dialog = ref.current;
    if (options.current.autoFocus && dialog) {
      const first = focusableElements(dialog)[0] ?? dialog;
      first.focus({ preventScroll: true });
    }
    return () => {
      if (!options.current.restoreFocus) return;
      const target = previous;
      previous = null;
      if (target && target.isConnected) target.focus({ preventScroll: true });
    };
  }, [open]);

  useEffect(() => {
    if (!open || typeof document === 'undefined') return;
    const onKeyDown = (event: KeyboardEvent) => {
      const dialog = ref.current;
      if (event.key === 'Escape') {
        if (!closeOnEscape) return;
        event.stopPropagation();
        onClose();
        return;
      }
      if (event.key !== 'Tab' || !trapFocus || !dialog) return;
      const items = focusableElements(dialog);
      if (items.length === 0) {
        event.preventDefault();
        dialog.focus({ preventScroll: true });
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      if (event.shiftKey && (active === first || active === dialog)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
      }
    };
    // Capture phase: the overlay hears Escape and Tab before any handler inside the page.
    document.addEventListener('keydown', onKeyDown, true);
    return () => document.removeEventListener('keydown', onKeyDown, true);
  }, [open, onClose, closeOnEscape, trapFocus]);

  return { ref, titleId };
}
