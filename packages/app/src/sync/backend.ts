/** The contract every sync target implements, and the two errors backends raise. */

export interface RemoteEntry {
  /** Vault-relative, "/"-separated. */
  path: string;
  /** Opaque; compared only for equality with the remembered one. */
  etag: string;
  /** Milliseconds, 0 when the target gives none. */
  mtime: number;
  /** Bytes, 0 when not reported. */
  size: number;
}

export interface RemoteFile {
  data: Uint8Array;
  etag: string;
}

export interface SyncBackend {
  /** The backend kind: "local", "webdav", "yandex" or "pernoka". */
  readonly id: string;
  /** The target's display name; it names place conflict copies. */
  readonly title: string;
  /** Tells targets of one kind apart; with `id` it keys the target's record in the sync state. */
  readonly origin: string;
  list(): Promise<RemoteEntry[]>;
  /** Null when the target has no such file. */
  get(path: string): Promise<RemoteFile | null>;
  /** With `ifMatch`, writes only while the target still holds that etag, else `PreconditionFailed`. */
  put(path: string, data: Uint8Array, ifMatch?: string): Promise<{ etag: string }>;
  /** Removing an absent file is no failure. */
  remove(path: string): Promise<void>;
  /** The paths removed on the target since the time, where the target can tell. */
  removals?(since: number): Promise<string[]>;
}

export type SyncErrorKind = 'unreachable' | 'auth' | 'server' | 'conflict';

/** A failure of the target, with a text for the user. */
export class SyncError extends Error {
  override readonly name = 'SyncError';
  constructor(
    message: string,
    readonly kind: SyncErrorKind,
  ) {
    super(message);
  }
}

/** The target no longer holds the expected version; the engine answers with a merge. */
export class PreconditionFailed extends Error {
  override readonly name = 'PreconditionFailed';
  constructor(
    readonly path: string,
    readonly currentEtag: string = '',
  ) {
    super(`Файл изменился на стороне контрагента: ${path}`);
  }
}

export function isSyncError(error: unknown): error is SyncError {
  return error instanceof Error && error.name === 'SyncError' && typeof (error as SyncError).kind === 'string';
}

export function isPreconditionFailed(error: unknown): error is PreconditionFailed {
  return error instanceof Error && error.name === 'PreconditionFailed';
}
