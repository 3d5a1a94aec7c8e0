import type { ComponentPropsWithRef, ReactNode } from 'react';
import { joinClasses } from './joinClasses';
import { Spinner } from './Spinner';

type NativeButton = Omit<ComponentPropsWithRef<'button'>, 'children' | 'className' | 'type' | 'disabled'>;

export type ButtonVariant = 'primary' | 'secondary' | 'outline' | 'text' | 'destructive';

export interface ButtonProps extends NativeButton {
  children?: ReactNode;
  variant?: ButtonVariant;
  size?: 'default' | 'compact';
  loading?: boolean;
  /** Shown while loading; the children by default. */
  loadingLabel?: ReactNode;
  iconStart?: ReactNode;
  iconEnd?: ReactNode;
  fullWidth?: boolean;
  disabled?: boolean;
  type?: 'button' | 'submit' | 'reset';
  className?: string;
}

export function Button({
  children,
  variant = 'primary',
  size = 'default',
  loading = false,
  loadingLabel,
  iconStart,
  iconEnd,
  fullWidth = false,
  disabled = false,
  type = 'button',
  className,
  ...rest
}: ButtonProps) {
  const busy = loading === true;
  return (
    <button
      {...rest}
      type={type}
      className={joinClasses(
        'p-btn',
        `p-btn--${variant}`,
        size === 'compact' && 'p-btn--compact',
        fullWidth && 'p-btn--full',
        className,
      )}
      disabled={disabled === true || busy}
      aria-busy={busy ? 'true' : undefined}
    >
      {/* Both faces share one grid cell, so the button keeps the width of the wider one. */}
      <span className="p-btn__stack">
        <span className={joinClasses('p-btn__face', busy && 'p-btn__face--hidden')} aria-hidden={busy ? 'true' : undefined}>
          {iconStart != null && <span className="p-btn__icon">{iconStart}</span>}
          {children}
          {iconEnd != null && <span className="p-btn__icon">{iconEnd}</span>}
        </span>
        <span className={joinClasses('p-btn__face', !busy && 'p-btn__face--hidden')} aria-hidden={busy ? undefined : 'true'}>
          <Spinner size={14} />
          {loadingLabel ?? children}
        </span>
      </span>
    </button>
  );
}

type IconOnlyButton = Omit<ComponentPropsWithRef<'button'>, 'children' | 'className' | 'type'>;

export interface FabProps extends IconOnlyButton {
  icon: ReactNode;
  /** Accessible name. */
  label: string;
  type?: 'button' | 'submit' | 'reset';
  className?: string;
}

/** The floating action button. */
export function Fab({ icon, label, type = 'button', className, ...rest }: FabProps) {
  return (
    <button {...rest} type={type} className={joinClasses('p-fab', className)} aria-label={label}>
      {icon}
    </button>
  );
}

export interface IconButtonProps extends IconOnlyButton {
  icon: ReactNode;
  /** Accessible name and tooltip. */
  label: string;
  size?: 'default' | 'compact';
  tone?: 'surface' | 'ghost' | 'accent';
  type?: 'button' | 'submit' | 'reset';
  className?: string;
}

export function IconButton({
  icon,
  label,
  size = 'default',
  tone = 'surface',
  type = 'button',
  className,
  ...rest
}: IconButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      className={joinClasses(
        'p-icon-btn',
        tone === 'ghost' && 'p-icon-btn--ghost',
        tone === 'accent' && 'p-icon-btn--accent',
        size === 'compact' && 'p-icon-btn--compact',
        className,
      )}
      aria-label={label}
      title={label}
    >
      {icon}
    </button>
  );
}
