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
  /**
   * The etag may also stand for a later write (a time in whole seconds that a second write within
   * the same second keeps): the engine compares the bytes before it trusts the etag again.
   */
  uncertain?: boolean;
}

/** What a write answers: the etag of the written bytes, as far as the target tells. */
export interface PutResult {
  etag: string;
  /** As for `RemoteFile`: the etag may not name these bytes alone. */
  uncertain?: boolean;
}

/**
 * The expectation of a write that creates a file: the target must not hold the path yet
 * ("If-None-Match: *"); otherwise the backend raises `PreconditionFailed`.
 */
export const NEW_FILE = '\u0000new file';

/** A listing that left something out (a folder that could not be read): no removal may be read from it. */
export type Listing = RemoteEntry[] & { partial?: boolean };

/** Marks a listing as partial. */
export function partialListing(entries: RemoteEntry[]): Listing {
  return Object.assign(entries, { partial: true });
}

export interface SyncBackend {
  /** The backend kind: "local", "webdav", "yandex" or "pernoka". */
  readonly id: string;
  /** The target's display name; it names place conflict copies. */
  readonly title: string;
  /** Tells targets of one kind apart; with `id` it keys the target's record in the sync state. */
  readonly origin: string;
  /**
   * False when the target may take a write whatever its expected etag says, or its etags may repeat
   * across writes (a server that lists only modification times in whole seconds): the engine then
   * compares the target's bytes before it pushes over them. True or absent: etags and conditional
   * writes can be trusted.
   */
  readonly conditionalWrites?: boolean;
  list(): Promise<Listing>;
  /** Null when the target has no such file. */
  get(path: string): Promise<RemoteFile | null>;
  /**
   * With `ifMatch`, writes only while the target still holds that etag, else `PreconditionFailed`;
   * with `NEW_FILE`, only while the target holds no such file.
   */
  put(path: string, data: Uint8Array, ifMatch?: string): Promise<PutResult>;
  /** Removing an absent file is no failure. */
  remove(path: string): Promise<void>;
  /**
   * Etags of this run's writes whose answers gave none, learnt in one go at the end of the run;
   * a path left out stays without one.
   */
  settleEtags?(): Promise<Map<string, PutResult>>;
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
