import type { ReactNode } from 'react';
import { joinClasses } from './joinClasses';
import { BodyPortal, Scrim } from './portal';
import { useOverlay } from './useOverlay';

export interface DrawerProps {
  open: boolean;
  onClose: () => void;
  children?: ReactNode;
  label?: string;
  side?: 'start' | 'end';
  /** Show the scrim (default true); without it the drawer is not modal for assistive technology. */
  scrim?: boolean;
  className?: string;
}

/** A panel along the start or end edge. */
export function Drawer({ open, onClose, children, label, side = 'start', scrim = true, className }: DrawerProps) {
  const { ref } = useOverlay({ open, onClose });
  if (!open) return null;
  return (
    <BodyPortal>
      {scrim && <Scrim onClose={onClose} />}
      <div
        ref={ref}
        role="dialog"
        aria-modal={scrim ? 'true' : undefined}
        aria-label={label}
        tabIndex={-1}
        className={joinClasses('p-drawer', side === 'end' && 'p-drawer--end', className)}
      >
        {children}
      </div>
    </BodyPortal>
  );
}
