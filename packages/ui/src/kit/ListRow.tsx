import { useRef, useState, type KeyboardEvent, type PointerEvent, type ReactNode } from 'react';
import { joinClasses } from './joinClasses';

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

/** Travel under which a gesture has not yet chosen its axis. */
export const swipeSlop = 6;
/** Furthest a row follows the finger. */
export const swipeMax = 132;
/** Offset from which letting go runs the action. */
export const swipeThreshold = 96;

type Axis = 'none' | 'x' | 'y';

/** Horizontal swipe of a row, for touch and pen only; a mouse never swipes. */
function useRowSwipe(swipeRight: SwipeAction | undefined, swipeLeft: SwipeAction | undefined) {
  const [offset, setOffset] = useState(0);
  const gesture = useRef<{ x: number; y: number; axis: Axis; offset: number } | null>(null);
  const enabled = swipeRight !== undefined || swipeLeft !== undefined;

  const isSwipePointer = (event: PointerEvent) => event.pointerType === 'touch' || event.pointerType === 'pen';

  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (!isSwipePointer(event)) return;
    gesture.current = { x: event.clientX, y: event.clientY, axis: 'none', offset: 0 };
  };

  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const g = gesture.current;
    if (!g || !isSwipePointer(event)) return;
    const dx = event.clientX - g.x;
    const dy = event.clientY - g.y;
    if (g.axis === 'none') {
      if (Math.abs(dx) < swipeSlop && Math.abs(dy) < swipeSlop) return;
      g.axis = Math.abs(dx) > Math.abs(dy) ? 'x' : 'y';
      if (g.axis === 'x') {
        try {
          event.currentTarget.setPointerCapture(event.pointerId);
        } catch {
          // The pointer is gone already; its next up or cancel ends the gesture all the same.
        }
      }
    }
    if (g.axis !== 'x') return;
    const allowed = dx > 0 ? swipeRight !== undefined : dx < 0 ? swipeLeft !== undefined : false;
    g.offset = allowed ? Math.max(-swipeMax, Math.min(swipeMax, dx)) : 0;
    setOffset(g.offset);
  };

  const onPointerEnd = () => {
    const g = gesture.current;
    if (!g) return;
    gesture.current = null;
    setOffset(0);
    if (g.offset >= swipeThreshold) swipeRight?.onAction();
    else if (g.offset <= -swipeThreshold) swipeLeft?.onAction();
  };

  const handlers = enabled
    ? { onPointerDown, onPointerMove, onPointerUp: onPointerEnd, onPointerCancel: onPointerEnd }
    : {};
  return { offset, handlers };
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
  const { offset, handlers } = useRowSwipe(swipeRight, swipeLeft);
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
