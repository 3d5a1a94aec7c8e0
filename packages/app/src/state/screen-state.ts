/** Which state a screen shows: loading, error, offline, empty, locked or normal. */
import type { AppState, ForcedScreenState } from './app-state';

export type ScreenState = 'normal' | 'loading' | 'error' | 'offline' | 'empty' | 'locked';
export type ScreenName =
  | 'list'
  | 'folder'
  | 'note'
  | 'search'
  | 'library'
  | 'archive'
  | 'trash'
  | 'settingsSync'
  | 'backlinks';

type Row = Record<Exclude<ScreenState, 'normal'>, boolean>;

const row = (empty: boolean, loading: boolean, offline: boolean, error: boolean, locked: boolean): Row =>
  Object.freeze({ empty, loading, offline, error, locked });

/**
 * The states each screen draws, and so the states the debug panel can force on it. The note editor
 * draws only its loading placeholder (an encrypted note's lock is its own, not a forced state); the
 * search screen only "nothing found"; the sync page has no drawing of its own for loading; the
 * backlinks block draws nothing when there are none.
 */
export const screenStateMatrix: Readonly<Record<ScreenName, Row>> = Object.freeze({
  list: row(true, true, true, true, true),
  folder: row(true, true, true, true, false),
  note: row(false, true, false, false, false),
  search: row(true, false, false, false, false),
  library: row(true, true, false, false, false),
  archive: row(true, true, false, false, false),
  trash: row(true, true, false, false, false),
  settingsSync: row(false, false, true, true, false),
  backlinks: row(false, false, false, false, false),
});

function forced(state: ForcedScreenState, allowed: Row): ScreenState {
  if (state === 'normal') return 'normal';
  return allowed[state] ? state : 'normal';
}

/** The state of a screen: a forced state when the screen allows it, loading while booting, then the state's own. */
export function screenStateOf(state: AppState, screen: ScreenName, isEmpty: boolean): ScreenState {
  const allowed = screenStateMatrix[screen];
  if (state.debug.forceState !== null) return forced(state.debug.forceState, allowed);
  if (state.booting) return 'loading';
  if (state.syncError !== null && allowed.error) return 'error';
  if (!state.online && allowed.offline) return 'offline';
  if (isEmpty && allowed.empty) return 'empty';
  return 'normal';
}
