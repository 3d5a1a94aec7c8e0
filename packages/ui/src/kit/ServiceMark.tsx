import markUrl from '../../assets/pernoka.svg';
import { joinClasses } from './joinClasses';

const marks = { pernoka: markUrl } as const;

export interface ServiceMarkProps {
  /** Whose mark to show; the product's own is the only one. */
  service?: keyof typeof marks;
  /** Pixels (default 28). */
  size?: number;
  /** Alternative text; without one the mark is decorative. */
  label?: string;
  className?: string;
}

export function ServiceMark({ service = 'pernoka', size = 28, label, className }: ServiceMarkProps) {
  return (
    <img
      className={joinClasses('p-service-mark', className)}
      src={marks[service] ?? marks.pernoka}
      width={size}
      height={size}
      alt={label ?? ''}
      aria-hidden={label ? undefined : 'true'}
      draggable={false}
    />
  );
}
