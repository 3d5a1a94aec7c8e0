/**
 * What the sync engine answers and what it needs: its results and status, the note store it keeps
 * in step, its options, and the facts one run's steps share.
 */
import type { VaultStorage } from '../vault';
import type { RemoteEntry } from './backend';
import type { ChangeQueue } from './change-queue';

export type SyncRunState = 'synced' | 'syncing' | 'offline' | 'error';

export interface SyncResult {
  state: SyncRunState;
  lastSyncAt: number | null;
  noteCount: number;
  bytes: number;
  pending: number;
  pushed: number;
  pulled: number;
  merged: number;
  conflicts: number;
  messages: string[];
  ignored: string[];
  error?: string;
  removed?: number;
}

export interface SyncStatus {
  state: 'synced' | 'syncing';
  lastSyncAt: number | null;
  noteCount: number;
  bytes: number;
  pending: number;
}

/** What the engine needs of the note store. */
export interface SyncVault {
  readonly storage: VaultStorage;
  notes(): readonly unknown[];
  metaOf(path: string): { id: string } | undefined;
  refresh(path: string): Promise<unknown>;
  rebuild(): Promise<void>;
  /**
   * Moves a file to the app's trash, as deleting it here would (restorable); without it a file
   * removed elsewhere is removed here outright.
   */
  trash?(path: string): Promise<unknown>;
  /** The store's per-path locks; the default turn of the engine's local writes. */
  readonly locks?: { run<T>(keys: readonly string[], work: () => Promise<T>): Promise<T> };
}

/** Runs a local write of a path in that path's turn. */
export type WriteTurn = <T>(path: string, work: () => Promise<T>) => Promise<T>;

export interface SyncEngineOptions {
  isOnline?: () => boolean;
  queue?: ChangeQueue;
  locale?: string;
  deviceName?: string;
  now?: () => number;
  /**
   * The turn of a local write: the controller hands in its per-note write queue, so a save and a
   * pulled or merged version of one note never run at once. The store's locks by default.
   */
  writeTurn?: WriteTurn;
}

/** The facts of one run that the per-path steps share. */
export interface RunContext {
  result: SyncResult;
  local: Set<string>;
  listed: ReadonlyMap<string, RemoteEntry>;
  /** Queue writes of dropped changes, awaited before the run ends. */
  drops: Promise<void>[];
  /** Hashes of the target's bytes kept in conflict copies this run, by path: one copy each. */
  copied: Map<string, Set<number>>;
  /** The number of this run's listing among the engine's listings, counted when it was asked for. */
  listedSeq: number;
  /** The notes this run's queue moved: old path → new path, as queued when the run began. */
  moves: ReadonlyMap<string, string>;
  /** The listing left something out (a folder it could not read). */
  partial: boolean;
  /**
   * Whether a path missing from the listing is gone from the target (false for a partial listing or
   * one missing most of the remembered files: such a path is unknown); told once per run.
   */
  missingMeansGone?: boolean;
}
