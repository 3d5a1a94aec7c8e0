import { useRef, type KeyboardEvent, type ReactNode } from 'react';
import { joinClasses } from './joinClasses';

export interface SegmentOption {
  value: string;
  label: ReactNode;
  icon?: ReactNode;
  disabled?: boolean;
}

export interface SegmentedControlProps {
  options: SegmentOption[];
  value: string;
  onChange: (value: string) => void;
  /** Accessible name of the group. */
  label?: string;
  className?: string;
}

const keyDirections: Record<string, number> = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

/** The next enabled option from `index` in `direction`, wrapping around; may be `index` itself. */
export function nextSegment(options: SegmentOption[], index: number, direction: number): number | null {
  const n = Math.max(1, options.length);
  for (let k = 1; k <= n; k++) {
    const candidate = (index + direction * k + n * n) % n;
    const option = options[candidate];
    if (option && !option.disabled) return candidate;
  }
  return null;
}

export function SegmentedControl({ options, value, onChange, label, className }: SegmentedControlProps) {
  const buttons = useRef<Array<HTMLButtonElement | null>>([]);
  const n = Math.max(1, options.length);
  const found = options.findIndex((o) => o.value === value);
  const index = found < 0 ? 0 : found;

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    const direction = keyDirections[event.key];
    if (direction === undefined) return;
    event.preventDefault();
    const next = nextSegment(options, index, direction);
    if (next === null) return;
    onChange(options[next].value);
    buttons.current[next]?.focus();
  };

  return (
    <div className={joinClasses('p-segmented', className)} role="radiogroup" aria-label={label}>
      <span
        className="p-segmented__indicator"
        aria-hidden="true"
        style={{ inlineSize: `calc((100% - 6px) / ${n})`, transform: `translateX(calc(${index} * 100%))` }}
      />
      {options.map((option, i) => {
        const active = i === found;
        return (
          <button
            key={option.value}
            ref={(el) => {
              buttons.current[i] = el;
            }}
            type="button"
            role="radio"
            aria-checked={active}
            tabIndex={active ? 0 : -1}
            disabled={option.disabled}
            className={joinClasses('p-segmented__option', active && 'p-segmented__option--active')}
            onClick={() => onChange(option.value)}
            onKeyDown={onKeyDown}
          >
            {option.icon}
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
