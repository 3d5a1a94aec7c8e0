/** The sync dot of the library head and the notes list header, with its details sheet. */
import { useState } from 'react';
import { Button, Sheet, SyncDot, type SyncStatus } from '@pernoka/ui';
import { useApp, useAppSelector, useStrings } from '../app/hooks';
import { formatBytes, shortTime } from '../format';
import { reconnectTarget } from '../controller/sync-reconnect';
import type { AppState } from '../state';

const STATUSES: readonly SyncStatus[] = ['offline', 'syncing', 'synced', 'error'];

/**
 * Offline whenever the device is; an error while the chosen target waits to be connected again;
 * else the sync state, anything unknown reading as synced.
 */
export function syncStatusOf(state: Pick<AppState, 'online' | 'sync' | 'backendId' | 'backendChoice'>): SyncStatus {
  if (!state.online) return 'offline';
  if (reconnectTarget(state) !== null) return 'error';
  return STATUSES.includes(state.sync.state) ? state.sync.state : 'synced';
}

export function SyncIndicator() {
  const controller = useApp();
  // Only what the dot and its sheet show: a save that changes no more than the queued count draws nothing.
  const status = useAppSelector(syncStatusOf);
  const lastSyncAt = useAppSelector((state) => state.sync.lastSyncAt);
  const noteCount = useAppSelector((state) => state.sync.noteCount);
  const bytes = useAppSelector((state) => state.sync.bytes);
  const syncError = useAppSelector((state) => state.syncError);
  const waiting = useAppSelector((state) => (state.online ? reconnectTarget(state) : null));
  const strings = useStrings();
  const [open, setOpen] = useState(false);
  const label = waiting !== null ? strings.sync.reconnect : strings.syncState[status];
  const reconnectText = waiting === 'local' ? strings.settings.sync.reconnectFolder : strings.settings.sync.reconnectWebdav;
  const shownError = waiting !== null ? reconnectText : syncError;

  return (
    <>
      <button
        type="button"
        className="pa-sync-indicator"
        aria-label={`${strings.sync.indicator}: ${label}`}
        onClick={() => setOpen(true)}
      >
        <SyncDot status={status} label={label} />
      </button>
      <Sheet open={open} onClose={() => setOpen(false)} title={strings.sync.panelTitle}>
        <div className="pa-stack pa-stack--tight">
          <div className="pa-info__row">
            <span>{strings.sync.lastSync}</span>
            <span className="pa-info__value">{lastSyncAt === null ? strings.sync.never : shortTime(lastSyncAt)}</span>
          </div>
          <div className="pa-info__row">
            <span>{strings.sync.notes(noteCount)}</span>
            <span className="pa-info__value">{formatBytes(bytes, strings)}</span>
          </div>
          {shownError !== null && <p className="pa-muted">{shownError}</p>}
          <Button
            variant="secondary"
            onClick={() => {
              void controller.syncNow({ byHand: true }).catch(() => undefined);
              setOpen(false);
            }}
          >
            {syncError !== null && waiting === null ? strings.actions.retry : strings.sync.syncNow}
          </Button>
        </div>
      </Sheet>
    </>
  );
}
