/**
 * What the sync settings show of the state: the current target, the status text with its dot, the
 * status line, and the conflict copies of the vault.
 */
import type { SyncStatus } from '@pernoka/ui';
import { formatBytes, shortTime } from '../../format';
import type { UiStrings } from '../../i18n';
import type { NoteRecord } from '../../model';
import type { AppState, BackendId, ScreenState } from '../../state';
import { reconnectTarget } from '../../controller/sync-reconnect';

/** The target the page marks as current: the attached one, else the stored choice. */
export function currentTarget(state: Pick<AppState, 'backendId' | 'backendChoice'>): BackendId | null {
  return state.backendId ?? state.backendChoice;
}

const SYNC_STATES: readonly SyncStatus[] = ['offline', 'syncing', 'synced', 'error'];

function dotOfState(state: AppState): SyncStatus {
  return SYNC_STATES.includes(state.sync.state) ? state.sync.state : 'synced';
}

/**
 * The status text and dot for the page's screen state: offline first; a chosen target that waits to
 * be connected again; errors; then, with a backend attached, the pending changes or "synced";
 * without one, "not connected" with an offline dot.
 */
export function syncStatusOf(state: AppState, screen: ScreenState, strings: UiStrings): { text: string; dot: SyncStatus } {
  const attached = state.backendId !== null;
  if (screen === 'offline') return { text: strings.syncState.offline, dot: 'offline' };
  if (reconnectTarget(state) !== null) return { text: strings.settings.sync.statusReconnect, dot: 'error' };
  const dot = attached ? dotOfState(state) : 'offline';
  if (screen === 'error') return { text: strings.syncState.error, dot };
  if (!attached) return { text: strings.settings.sync.statusLocalOnly, dot };
  const pending = state.sync.pending ?? 0;
  return { text: pending > 0 ? strings.settings.sync.statusPending(pending) : strings.settings.sync.statusSynced, dot };
}

/** The last sync time (or "never"), the note count and, above 0, the synced size, joined by " · ". */
export function statusLineOf(state: AppState, strings: UiStrings): string {
  const last = state.sync.lastSyncAt === null ? strings.sync.never : shortTime(state.sync.lastSyncAt);
  const size = state.sync.bytes > 0 ? formatBytes(state.sync.bytes, strings) : null;
  return strings.settings.sync.statusLine(last, state.notes.length, size);
}

/** The notes whose path holds this locale's conflict marker ("(конфликт" in Russian). */
export function conflictCopies(notes: readonly NoteRecord[], strings: UiStrings): NoteRecord[] {
  const marker = strings.notes.conflictSuffix('').trimEnd().replace(/\)$/, '');
  return notes.filter((note) => note.path.includes(marker));
}
