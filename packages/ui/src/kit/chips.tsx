import type { ComponentPropsWithRef, ReactNode } from 'react';
import { CloseIcon } from './icons';
import { joinClasses } from './joinClasses';

export interface ChipRowProps {
  /** Scroll sideways instead of overflowing (default true). */
  scrollable?: boolean;
  label?: string;
  className?: string;
  children?: ReactNode;
}

export function ChipRow({ scrollable = true, label, className, children }: ChipRowProps) {
  return (
    <div
      className={joinClasses('p-chip-row', scrollable && 'p-scroll-x', className)}
      role="group"
      aria-label={label || undefined}
    >
      {children}
    </div>
  );
}

export interface TagProps extends Omit<ComponentPropsWithRef<'span'>, 'className' | 'children'> {
  variant?: 'accent' | 'outline' | 'surface';
  icon?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function Tag({ variant = 'accent', icon, className, children, ...rest }: TagProps) {
  return (
    <span {...rest} className={joinClasses('p-tag', variant !== 'accent' && `p-tag--${variant}`, className)}>
      {icon}
      {children}
    </span>
  );
}

export interface FilterChipProps extends Omit<ComponentPropsWithRef<'button'>, 'className' | 'children' | 'type'> {
  /** Pressed state. */
  active?: boolean;
  /** Its presence adds the reset button. */
  onReset?: () => void;
  resetLabel?: string;
  icon?: ReactNode;
  children?: ReactNode;
  disabled?: boolean;
  type?: 'button' | 'submit' | 'reset';
  className?: string;
}

/** A toggle chip, optionally with a small reset button at its end. */
export function FilterChip({
  active = false,
  onReset,
  resetLabel,
  icon,
  children,
  disabled = false,
  type = 'button',
  className,
  ...rest
}: FilterChipProps) {
  if (!onReset) {
    return (
      <button
        {...rest}
        type={type}
        disabled={disabled}
        aria-pressed={active}
        className={joinClasses('p-filter', active && 'p-filter--active', className)}
      >
        {icon}
        {children}
      </button>
    );
  }
  return (
    <span className={joinClasses('p-filter', 'p-filter--with-reset', active && 'p-filter--active', className)}>
      <button {...rest} type={type} disabled={disabled} aria-pressed={active} className="p-filter__main">
        {icon}
        {children}
      </button>
      <button type="button" className="p-filter__reset" aria-label={resetLabel} disabled={disabled} onClick={onReset}>
        <CloseIcon size={10} />
      </button>
    </span>
  );
}

export type Tone = 'neutral' | 'success' | 'warning' | 'danger' | 'info' | 'accent';

export interface BadgeProps extends Omit<ComponentPropsWithRef<'span'>, 'className' | 'children'> {
  tone?: Tone;
  icon?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function Badge({ tone = 'neutral', icon, className, children, ...rest }: BadgeProps) {
  return (
    <span {...rest} className={joinClasses('p-badge', tone !== 'neutral' && `p-badge--${tone}`, className)}>
      {icon}
      {children}
    </span>
  );
}
