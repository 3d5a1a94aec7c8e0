/**
 * A folder copy or a WebDAV server chosen before a restart is not attached again: the folder and the
 * password are not kept. While such a target waits, the state says so (the indicator, the sync page
 * and "sync now"), and its connect step is offered: the folder picker, or the WebDAV form filled with
 * the address and login kept from the last connection.
 */
import type { AppState, SyncConnectRequest } from '../state';

export type ReconnectTarget = SyncConnectRequest['target'];

/** The chosen target that waits to be connected again, or null. */
export function reconnectTarget(state: Pick<AppState, 'backendId' | 'backendChoice'>): ReconnectTarget | null {
  if (state.backendId !== null) return null;
  return state.backendChoice === 'local' || state.backendChoice === 'webdav' ? state.backendChoice : null;
}

/** What is kept of a WebDAV connection: the address and the login, never the password. */
export interface KeptWebDav {
  url: string;
  user: string;
}

/** The kept record as read from the preferences; anything else reads as nothing kept. */
export function keptWebDavOf(value: unknown): KeptWebDav | null {
  if (typeof value !== 'object' || value === null) return null;
  const { url, user } = value as { url?: unknown; user?: unknown };
  return typeof url === 'string' ? { url, user: typeof user === 'string' ? user : '' } : null;
}
