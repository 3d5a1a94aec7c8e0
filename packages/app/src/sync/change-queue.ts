/**
 * The change queue: the paths that changed locally and still have to reach the sync target, one
 * change per path, kept in "sync-queue.json" of the service folder and written whole after every
 * change. The controller fills it whether or not a backend is attached; the sync engine empties it.
 *
 * One change is not written: a put of a path whose put the file holds already (a note saved again
 * while it waits for sync). Only its time would move; the file still names the path as written, and
 * the sync reads what the note holds when its turn comes, so a crash before the next write loses
 * nothing. The next write of the file carries the newer time.
 */
import { SYNC_QUEUE_PATH, normalizeVaultPath, readJson, writeJson, type VaultStorage } from '../vault';

export type ChangeKind = 'put' | 'delete';

export interface PendingChange {
  /** Vault-relative path in normal form. */
  path: string;
  kind: ChangeKind;
  /** When it was queued, milliseconds since the Unix epoch. */
  at: number;
  /**
   * For a deletion that moved the note (a rename, a move, encrypting or decrypting it): its new
   * path. A version written elsewhere meanwhile is then kept as a conflict copy beside that path.
   */
  to?: string;
}

/** The file's own record. */
export interface ChangeQueueFile {
  version: 1;
  changes: PendingChange[];
}

export const CHANGE_QUEUE_VERSION = 1;

export class ChangeQueue {
  /** Normalised path → its one change; a later change of a path replaces the earlier one. */
  private readonly changes = new Map<string, PendingChange>();
  /** The chain of file writes, each after the previous one settled. */
  private tail: Promise<void> = Promise.resolve();
  /** A write is on the chain and has not started serialising yet: it will carry every newer change. */
  private scheduled = false;
  /**
   * The kind of change the file holds for each path, as the last load or successful write left it;
   * null while that is not known (a write under way or failed, a file that could not be read).
   */
  private onDisk: Map<string, ChangeKind> | null = null;

  constructor(
    readonly storage: VaultStorage,
    readonly now: () => number = () => Date.now(),
  ) {}

  /**
   * Reads the file. The queue is emptied first; a file of another version or shape leaves it empty,
   * an element without a text `path` is skipped. A failing read rejects (the queue stays empty).
   */
  async load(): Promise<void> {
    this.changes.clear();
    this.onDisk = null;
    const value = await readJson(this.storage, SYNC_QUEUE_PATH);
    // A file of another shape holds no change this queue could keep.
    this.onDisk = new Map();
    if (typeof value !== 'object' || value === null) return;
    const file = value as Record<string, unknown>;
    if (file.version !== CHANGE_QUEUE_VERSION || !Array.isArray(file.changes)) return;
    for (const element of file.changes) {
      if (typeof element !== 'object' || element === null) continue;
      const change = element as Record<string, unknown>;
      if (typeof change.path !== 'string') continue;
      const path = normalizeVaultPath(change.path);
      if (path === '') continue;
      const kind: ChangeKind = change.kind === 'delete' ? 'delete' : 'put';
      const at = typeof change.at === 'number' && Number.isFinite(change.at) ? change.at : 0;
      const to = kind === 'delete' && typeof change.to === 'string' ? normalizeVaultPath(change.to) : '';
      this.changes.delete(path);
      this.changes.set(path, to === '' || to === path ? { path, kind, at } : { path, kind, at, to });
    }
    this.onDisk = this.kinds();
  }

  /**
   * Records the change (replacing any earlier one of the path) and waits for the file write. A put
   * of a path whose put was queued and is in the file already, with no write under way, writes
   * nothing: the file says all a sync needs of it. `to`: a deletion's new path, when the note moved.
   */
  enqueue(path: string, kind: ChangeKind = 'put', to?: string): Promise<void> {
    const normal = normalizeVaultPath(path);
    const before = this.changes.get(normal);
    const moved = kind === 'delete' && to !== undefined ? normalizeVaultPath(to) : '';
    this.changes.delete(normal);
    this.changes.set(normal, moved === '' || moved === normal ? { path: normal, kind, at: this.now() } : { path: normal, kind, at: this.now(), to: moved });
    if (kind === 'put' && before?.kind === 'put' && this.onDisk?.get(normal) === 'put') return Promise.resolve();
    return this.flush();
  }

  /** Removes the path's change; only when there was one, waits for the file write. */
  async done(path: string): Promise<void> {
    if (!this.changes.delete(normalizeVaultPath(path))) return;
    await this.flush();
  }

  /** The changes, oldest first (equal times in the order they were queued). */
  list(): PendingChange[] {
    return [...this.changes.values()]
      .map((change, order) => ({ change, order }))
      .sort((a, b) => a.change.at - b.change.at || a.order - b.order)
      .map(({ change }) => ({ ...change }));
  }

  get size(): number {
    return this.changes.size;
  }

  has(path: string): boolean {
    return this.changes.has(normalizeVaultPath(path));
  }

  /** The path's change, if one is queued. */
  get(path: string): PendingChange | undefined {
    const change = this.changes.get(normalizeVaultPath(path));
    return change === undefined ? undefined : { ...change };
  }

  clear(): Promise<void> {
    this.changes.clear();
    return this.flush();
  }

  /**
   * Writes the file. Writes run one after another; while one is waiting to start, further calls add
   * nothing and share it, since it serialises the changes held when it starts. The answer is the
   * promise of the write that carries the caller's change; a failed write rejects it, later writes
   * still run.
   */
  flush(): Promise<void> {
    if (this.scheduled) return this.tail;
    this.scheduled = true;
    const write = async () => {
      this.scheduled = false;
      const file: ChangeQueueFile = { version: CHANGE_QUEUE_VERSION, changes: [...this.changes.values()] };
      const kinds = this.kinds();
      // Until the write answers, the file holds either what it held or this.
      this.onDisk = null;
      await writeJson(this.storage, SYNC_QUEUE_PATH, file);
      this.onDisk = kinds;
    };
    this.tail = this.tail.then(write, write);
    return this.tail;
  }

  private kinds(): Map<string, ChangeKind> {
    return new Map([...this.changes].map(([path, change]) => [path, change.kind]));
  }
}
