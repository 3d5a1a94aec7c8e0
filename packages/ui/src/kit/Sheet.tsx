import { useRef, useState, type PointerEvent, type ReactNode } from 'react';
import { joinClasses } from './joinClasses';
import { BodyPortal, Scrim, overlayName } from './portal';
import { useOverlay } from './useOverlay';

export interface SheetProps {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  /** Accessible name when there is no title. */
  label?: string;
  children?: ReactNode;
  footer?: ReactNode;
  /** Show the drag handle (default true). */
  handle?: boolean;
  className?: string;
}

/** Drag distance, in pixels, from which letting go of the handle closes the sheet. */
export const sheetCloseDistance = 96;

/** A panel that slides up from the bottom edge; dragging its handle down far enough closes it. */
export function Sheet({ open, onClose, title, label, children, footer, handle = true, className }: SheetProps) {
  const { ref, titleId } = useOverlay({ open, onClose });
  const [distance, setDistance] = useState(0);
  const drag = useRef<{ startY: number; distance: number } | null>(null);

  if (!open) return null;

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      // A pointer that is no longer active cannot be captured; the drag still follows its moves.
    }
    drag.current = { startY: event.clientY, distance: 0 };
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const current = drag.current;
    if (!current) return;
    current.distance = Math.max(0, event.clientY - current.startY);
    setDistance(current.distance);
  };
  const onPointerEnd = () => {
    const current = drag.current;
    if (!current) return;
    drag.current = null;
    setDistance(0);
    if (current.distance >= sheetCloseDistance) onClose();
  };

  const hasTitle = title != null;
  return (
    <BodyPortal>
      <Scrim onClose={onClose} />
      <div
        ref={ref}
        role="dialog"
        aria-modal="true"
        {...overlayName(hasTitle, titleId, label)}
        tabIndex={-1}
        className={joinClasses('p-sheet', distance > 0 && 'p-sheet--dragging', className)}
        style={distance > 0 ? { transform: `translateY(${distance}px)` } : undefined}
      >
        {handle && (
          <div
            className="p-sheet__handle"
            aria-hidden="true"
            onPointerDown={onPointerDown}
            onPointerMove={onPointerMove}
            onPointerUp={onPointerEnd}
            onPointerCancel={onPointerEnd}
          />
        )}
        {hasTitle && (
          <h2 className="p-sheet__title" id={titleId}>
            {title}
          </h2>
        )}
        {children}
        {footer != null && <div className="p-overlay__footer">{footer}</div>}
      </div>
    </BodyPortal>
  );
}
