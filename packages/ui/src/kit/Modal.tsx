import type { ReactNode } from 'react';
import { IconButton } from './Button';
import { CloseIcon } from './icons';
import { joinClasses } from './joinClasses';
import { BodyPortal, Scrim, overlayName } from './portal';
import { useOverlay } from './useOverlay';

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title?: ReactNode;
  /** Accessible name when there is no title. */
  label?: string;
  children?: ReactNode;
  footer?: ReactNode;
  /** Accessible name of the close button; its presence adds the button. */
  closeLabel?: string;
  wide?: boolean;
  className?: string;
}

/** A dialog box near the top of the window. */
export function Modal({ open, onClose, title, label, children, footer, closeLabel, wide = false, className }: ModalProps) {
  const { ref, titleId } = useOverlay({ open, onClose });
  if (!open) return null;
  const hasTitle = title != null;
  return (
    <BodyPortal>
      <Scrim onClose={onClose} />
      <div className="p-modal-layer">
        <div
          ref={ref}
          role="dialog"
          aria-modal="true"
          {...overlayName(hasTitle, titleId, label)}
          tabIndex={-1}
          className={joinClasses('p-modal', wide && 'p-modal--wide', className)}
        >
          {(hasTitle || closeLabel !== undefined) && (
            <div className="p-modal__head">
              {hasTitle ? (
                <h2 className="p-modal__title" id={titleId}>
                  {title}
                </h2>
              ) : (
                <span />
              )}
              {closeLabel !== undefined && (
                <IconButton
                  tone="ghost"
                  size="compact"
                  icon={<CloseIcon size={18} />}
                  label={closeLabel}
                  onClick={onClose}
                />
              )}
            </div>
          )}
          {children}
          {footer != null && <div className="p-overlay__footer">{footer}</div>}
        </div>
      </div>
    </BodyPortal>
  );
}
