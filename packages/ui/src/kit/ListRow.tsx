import type { KeyboardEvent, ReactNode } from 'react';
import { joinClasses } from './joinClasses';
import { useSwipe } from './useSwipe';

export interface SwipeAction {
  label: ReactNode;
  icon: ReactNode;
  onAction: () => void;
  tone?: 'accent' | 'surface';
}

export interface ListProps {
  children?: ReactNode;
  label?: string;
  className?: string;
}

export function List({ children, label, className }: ListProps) {
  return (
    <div className={joinClasses('p-list', className)} role="list" aria-label={label}>
      {children}
    </div>
  );
}

export interface ListRowProps {
  title: ReactNode;
  snippet?: ReactNode;
  /** The snippet is a placeholder. */
  snippetMuted?: boolean;
  meta?: ReactNode;
  /** Small icons beside the title. */
  marks?: ReactNode;
  leading?: ReactNode;
  trailing?: ReactNode;
  selected?: boolean;
  compact?: boolean;
  /** Makes the row a button. */
  onClick?: () => void;
  /** Swipe towards the end. */
  swipeRight?: SwipeAction;
  /** Swipe towards the start. */
  swipeLeft?: SwipeAction;
  className?: string;
  id?: string;
}

export function ListRow({
  title,
  snippet,
  snippetMuted = false,
  meta,
  marks,
  leading,
  trailing,
  selected = false,
  compact = false,
  onClick,
  swipeRight,
  swipeLeft,
  className,
  id,
}: ListRowProps) {
  const { offset, handlers } = useSwipe({ onRight: swipeRight?.onAction, onLeft: swipeLeft?.onAction });
  const displaced = offset !== 0;
  const action = offset > 0 ? swipeRight : offset < 0 ? swipeLeft : undefined;
  const tone = action?.tone ?? (offset > 0 ? 'accent' : 'surface');

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    // Only keys aimed at the row itself: a button inside the row handles its own.
    if (!onClick || event.target !== event.currentTarget) return;
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      onClick();
    }
  };

  return (
    <div className={joinClasses('p-row-wrap', className)} id={id}>
      {displaced && action && (
        <div
          className={joinClasses('p-row__underlay', tone === 'accent' ? 'p-row__underlay--start' : 'p-row__underlay--end')}
          aria-hidden="true"
        >
          {action.icon}
          <span>{action.label}</span>
        </div>
      )}
      <div
        className={joinClasses(
          'p-row',
          compact && 'p-row--compact',
          selected && 'p-row--selected',
          displaced && 'p-row--swiping',
          !onClick && 'p-row--static',
        )}
        {...(onClick ? { role: 'button', tabIndex: 0 } : null)}
        aria-current={selected ? 'true' : undefined}
        style={displaced ? { transform: `translateX(${offset}px)` } : undefined}
        onClick={onClick}
        onKeyDown={onClick ? onKeyDown : undefined}
        {...handlers}
      >
        {leading != null && <div className="p-row__leading">{leading}</div>}
        <div className="p-row__body">
          <div className="p-row__head">
            <span className="p-row__title">{title}</span>
            {marks != null && <span className="p-row__marks">{marks}</span>}
          </div>
          {snippet != null && (
            <div className={joinClasses('p-row__snippet', snippetMuted && 'p-row__snippet--muted')}>{snippet}</div>
          )}
          {meta != null && <div className="p-row__meta">{meta}</div>}
        </div>
        {trailing != null && <div className="p-row__trailing">{trailing}</div>}
      </div>
    </div>
  );
}
