/** What a screen shows while it loads, is locked, is empty or failed to load. */
import type { ReactNode } from 'react';
import { Button, EmptyState, LockIcon, PencilIcon, SectionLabel, Skeleton, SkeletonRows } from '@pernoka/ui';
import { useStrings } from '../app/hooks';

export function ListSkeleton({ rows = 7 }: { rows?: number }) {
  const strings = useStrings();
  return <SkeletonRows rows={rows} label={strings.app.loading} className="pa-state" />;
}

const SIDEBAR_LINES = ['92%', '74%', '64%', '84%', '58%'];

export function LinesSkeleton() {
  const strings = useStrings();
  return (
    <div className="pa-state" role="status" aria-busy="true" aria-label={strings.app.loading}>
      {SIDEBAR_LINES.map((width) => (
        <div key={width} style={{ padding: '8px 4px' }}>
          <Skeleton variant="line" width={width} />
        </div>
      ))}
    </div>
  );
}

const EDITOR_LINES = ['96%', '92%', '88%', '94%', '70%'];

export function EditorSkeleton() {
  const strings = useStrings();
  return (
    <div className="pa-editor__column" role="status" aria-busy="true" aria-label={strings.app.loading}>
      <Skeleton variant="title" width="58%" />
      {EDITOR_LINES.map((width) => (
        <div key={width} style={{ paddingTop: 10 }}>
          <Skeleton variant="line" width={width} />
        </div>
      ))}
    </div>
  );
}

export function LockedRowsPlaceholder({ rows = 5 }: { rows?: number }) {
  const strings = useStrings();
  return (
    <div className="pa-state">
      {Array.from({ length: Math.max(0, Math.floor(rows)) }, (_, i) => (
        <div key={i} className="pa-row pa-row--static">
          <span className="pa-row__marks">
            <LockIcon size={13} />
          </span>
          <div className="pa-row__body">
            <span className="pa-row__title">{strings.list.lockedPlaceholder}</span>
            <span className="pa-row__snippet pa-row__snippet--muted">{strings.list.encrypted}</span>
          </div>
        </div>
      ))}
    </div>
  );
}

export interface EmptyScreenStateProps {
  title: ReactNode;
  description?: ReactNode;
  action?: ReactNode;
  icon?: ReactNode;
}

export function EmptyScreenState({ title, description, action, icon }: EmptyScreenStateProps) {
  return (
    <EmptyState
      title={title}
      icon={icon ?? <PencilIcon size={24} />}
      {...(description !== undefined ? { description } : {})}
      {...(action !== undefined ? { action } : {})}
    />
  );
}

export function ErrorRow({ message, onRetry }: { message: ReactNode; onRetry?: () => void }) {
  const strings = useStrings();
  return (
    <div className="pa-state pa-row-between" role="status">
      <span className="pa-muted">{message}</span>
      {onRetry && (
        <Button variant="text" size="compact" onClick={onRetry}>
          {strings.actions.retry}
        </Button>
      )}
    </div>
  );
}

export function ScreenSection({ children }: { children?: ReactNode }) {
  return <SectionLabel className="pa-section">{children}</SectionLabel>;
}
