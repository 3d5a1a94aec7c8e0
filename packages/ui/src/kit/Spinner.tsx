import { joinClasses } from './joinClasses';

export interface SpinnerProps {
  /** Pixels (default 18). */
  size?: number;
  /** Accessible name; without one the spinner is hidden from assistive technology. */
  label?: string;
  className?: string;
}

export function Spinner({ size = 18, label, className }: SpinnerProps) {
  return (
    <span
      className={joinClasses('p-spinner', className)}
      style={{ width: size, height: size }}
      {...(label ? { role: 'status', 'aria-label': label } : { 'aria-hidden': 'true' as const })}
    >
      <svg className="p-spinner__svg" viewBox="0 0 24 24" width={size} height={size} aria-hidden="true" focusable="false">
        <circle className="p-spinner__track" cx="12" cy="12" r="9.5" />
        <circle className="p-spinner__head" cx="12" cy="12" r="9.5" />
      </svg>
    </span>
  );
}
