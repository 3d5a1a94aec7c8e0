/** One sync target on the storage page: a card to choose it, "current" when it is, and its form when open. */
import type { ReactNode } from 'react';
import { Badge, joinClasses } from '@pernoka/ui';
import { useStrings } from '../../app/hooks';

export interface BackendCardProps {
  id: string | null;
  title: string;
  hint?: string;
  current: string | null;
  /** The current target waits to be connected again: its badge says so instead of "current". */
  waiting?: boolean;
  open?: boolean;
  onChoose: () => void;
  children?: ReactNode;
}

export function BackendCard({ id, title, hint, current, waiting = false, open = false, onChoose, children }: BackendCardProps) {
  const strings = useStrings();
  const selected = id === current;
  return (
    <div className={joinClasses('pa-card', 'pa-card--static', selected && 'pa-card--selected')} data-testid={`backend-${id ?? 'none'}`}>
      <button type="button" className="pa-card__choose" role="radio" aria-checked={selected} onClick={onChoose}>
        <span className="pa-row-between">
          <span className="pa-card__title">{title}</span>
          {selected && waiting && <Badge tone="warning">{strings.settings.sync.reconnectBadge}</Badge>}
          {selected && !waiting && <Badge tone="success">{strings.settings.sync.current}</Badge>}
        </span>
        {hint !== undefined && <span className="pa-muted pa-card__text">{hint}</span>}
      </button>
      {open && children != null && <div className="pa-stack pa-stack--tight" style={{ paddingBlockStart: 'var(--sp-12)' }}>{children}</div>}
    </div>
  );
}
