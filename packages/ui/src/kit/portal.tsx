import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';

/** Renders into the document body; nothing without a document. */
export function BodyPortal({ children }: { children: ReactNode }) {
  if (typeof document === 'undefined' || !document.body) return null;
  return createPortal(children, document.body);
}

/** The dimmed layer under an overlay; a click on it closes the overlay. */
export function Scrim({ onClose }: { onClose: () => void }) {
  return <div className="p-scrim" aria-hidden="true" onClick={onClose} />;
}

/** aria-labelledby the title when there is one, else aria-label. */
export function overlayName(hasTitle: boolean, titleId: string, label: string | undefined) {
  return hasTitle ? { 'aria-labelledby': titleId } : { 'aria-label': label };
}
