import { joinClasses } from './joinClasses';

export interface PinDotsProps {
  filled: number;
  length?: number;
  label?: string;
  className?: string;
}

/** How many characters of a PIN have been typed, as a row of dots. */
export function PinDots({ filled, length = 6, label, className }: PinDotsProps) {
  const count = Math.max(0, Math.floor(length));
  return (
    <div className={joinClasses('p-pin', className)} role="img" aria-label={label}>
      {Array.from({ length: count }, (_, i) => (
        <span key={i} className={joinClasses('p-pin__dot', i < filled && 'p-pin__dot--filled')} />
      ))}
    </div>
  );
}
