/**
 * The sync state file, "sync-state.json" of the service folder: per backend, what was last
 * synchronised for each path. The sync engine reads it when it starts and writes it after every run
 * that got past listing the target; these are its reading and writing rules.
 */
import { SYNC_STATE_PATH, readJson, writeJson, type VaultStorage } from '../vault';

export const SYNC_STATE_VERSION = 2;

/** What was last synchronised for a path. */
export interface SyncedEntry {
  /** The target's etag of the synchronised bytes, as the backend reported it. */
  etag: string;
  /** 32-bit FNV-1a hash of the synchronised bytes, unsigned. */
  baseHash: number;
  /** When it was remembered. */
  syncedAt: number;
  /** Byte length; older files may lack it. */
  size?: number;
  /** Plain notes only: the synchronised bytes as UTF-8, the common base of a merge. */
  base?: string;
  /**
   * The etag may also stand for a later write of the target (its time in whole seconds): the
   * target's bytes are compared before the path counts as unchanged there.
   */
  uncertain?: true;
  /**
   * The local file's modification time when it was last found to hold these bytes: while its time
   * and size stay so, it is not read again to see that it did not change.
   */
  localMtime?: number;
}

export interface RemoteState {
  /** The end of the last run that got past listing the target, or null. */
  lastSyncAt: number | null;
  entries: Record<string, SyncedEntry>;
}

export interface SyncStateFile {
  version: 2;
  /** Keyed by `remoteKey` of each backend. */
  remotes: Record<string, RemoteState>;
}

/** A backend's key in the file: its id, a colon and its origin. */
export function remoteKey(id: string, origin: string): string {
  return `${id}:${origin}`;
}

export function emptySyncState(): SyncStateFile {
  return { version: SYNC_STATE_VERSION, remotes: {} };
}

/**
 * The file as read: accepted when it parses with `version` 2 and a `remotes` record; anything else
 * (missing, damaged, another version or shape) reads as an empty state, which the next save replaces.
 * A failing read of the storage rejects.
 */
export async function loadSyncState(storage: VaultStorage): Promise<SyncStateFile> {
  const value = await readJson(storage, SYNC_STATE_PATH);
  if (typeof value !== 'object' || value === null) return emptySyncState();
  const file = value as Record<string, unknown>;
  const remotes = file.remotes;
  if (file.version !== SYNC_STATE_VERSION || typeof remotes !== 'object' || remotes === null || Array.isArray(remotes)) {
    return emptySyncState();
  }
  return { version: SYNC_STATE_VERSION, remotes: remotes as Record<string, RemoteState> };
}

/**
 * Writes one backend's record under its key; every other backend's record goes back as it was read.
 * Answers the state that was written.
 */
export async function saveSyncState(
  storage: VaultStorage,
  read: SyncStateFile,
  key: string,
  own: RemoteState,
): Promise<SyncStateFile> {
  const next: SyncStateFile = { version: SYNC_STATE_VERSION, remotes: { ...read.remotes, [key]: own } };
  await writeJson(storage, SYNC_STATE_PATH, next);
  return next;
}

/** Whether a record read from the file has the shape of a backend's record. */
export function validRemoteState(value: unknown): value is RemoteState {
  if (typeof value !== 'object' || value === null) return false;
  const state = value as Record<string, unknown>;
  const entries = state.entries;
  return (
    (state.lastSyncAt === null || typeof state.lastSyncAt === 'number') &&
    typeof entries === 'object' &&
    entries !== null &&
    !Array.isArray(entries)
  );
}
