/** The head of the storage page: the sync status with its dot and line, the error with retry, and "sync now". */
import { Button, SyncDot } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { quietly } from './controls';
import { reconnectTarget } from '../../controller/sync-reconnect';
import { statusLineOf, syncStatusOf } from './sync-status';

export function SyncStatusBlock() {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  const screen = controller.screenState('settingsSync', false);
  const status = syncStatusOf(state, screen, strings);
  // A target waiting to be connected again says so (and offers its connect step) when asked to sync.
  const waiting = reconnectTarget(state);

  return (
    <section className="pa-stack pa-stack--tight" data-testid="sync-status">
      <div className="pa-row-between">
        <span style={{ display: 'inline-flex', alignItems: 'center', gap: 8 }}>
          <SyncDot status={status.dot} label={status.text} />
          <span>{status.text}</span>
        </span>
        <span className="pa-tertiary-mono">{statusLineOf(state, strings)}</span>
      </div>
      {screen === 'error' && state.syncError !== null && (
        <div className="pa-row-between" data-testid="sync-error">
          <span className="pa-muted">{state.syncError}</span>
          <Button variant="text" size="compact" onClick={() => quietly(controller.syncNow({ byHand: true }))}>
            {strings.actions.retry}
          </Button>
        </div>
      )}
      <div>
        <Button variant="secondary" onClick={() => quietly(controller.syncNow(waiting === null ? undefined : { byHand: true }))}>
          {strings.settings.sync.syncNow}
        </Button>
      </div>
    </section>
  );
}
