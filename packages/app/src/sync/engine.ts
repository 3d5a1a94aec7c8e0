/**
 * The sync engine: keeps one vault in step with one backend. A run lists the target, applies the
 * removals it reports, then walks every path present on either side or queued, and pushes, pulls,
 * deletes or merges it. What was last synchronised per path lives in the sync state file.
 */
import { errorTextsFor, type ErrorTexts } from '../i18n';
import { VersionStore } from '../notes/versions';
import { pathKey } from '../notes/naming';
import {
  SYNC_STATE_PATH,
  bytesEqual,
  fnv1a32,
  isEncryptedNotePath,
  isNotePath,
  noteStemOf,
  normalizeVaultPath,
  parentPathOf,
  utf8Decode,
  writeAtomic,
  type VaultStat,
  type VaultStorage,
} from '../vault';
import {
  NEW_FILE,
  isPreconditionFailed,
  isSyncError,
  type Listing,
  type PutResult,
  type RemoteEntry,
  type RemoteFile,
  type SyncBackend,
} from './backend';
import { ChangeQueue, type PendingChange } from './change-queue';
import { CrdtLogStore } from './crdt-log';
import { mergeStep } from './engine-merge';
import { gatherLocalSet, isSyncablePath, pruneEmptyAncestors, reportedPath, sortForWalk } from './local-set';
import { RunKeeper, type RemovedElsewhereVerdict } from './kept-run';
import { keepMovedAway } from './moved-away';
import { applyRemovedElsewhere, applyReportedRemovals, listingLooksWhole, readRemovedElsewhere } from './removed-elsewhere';
import { DEFAULT_DEVICE_NAME } from './note-doc';
import { StateWriter } from './state-writer';
import { emptySyncState, loadSyncState, remoteKey, validRemoteState, type RemoteState, type SyncStateFile } from './sync-state';

export type { RunContext, SyncEngineOptions, SyncResult, SyncRunState, SyncStatus, SyncVault, WriteTurn } from './engine-types';
import type { RunContext, SyncEngineOptions, SyncResult, SyncStatus, SyncVault, WriteTurn } from './engine-types';

/** While no entry changed, the state file is written again once its time of the last run is this old. */
export const STATE_REFRESH_MS = 600_000;

/** The folder target's backend id. */
const LOCAL_BACKEND_ID = 'local';

/** The source of a local text kept in a note's history before a pull or merge replaced it. */
export const LOCAL_SOURCE = 'local';

/** Raised inside a write turn when the local file changed after the engine read it: the path waits. */
class LocalChanged extends Error {}

export class SyncEngine {
  readonly vault: SyncVault;
  readonly backend: SyncBackend;
  readonly queue: ChangeQueue;
  readonly locale: string;
  readonly deviceName: string;
  readonly now: () => number;
  readonly versions: VersionStore;
  readonly crdt: CrdtLogStore;
  readonly texts: ErrorTexts;
  readonly remoteKey: string;
  private readonly isOnline: () => boolean;
  private readonly ownQueue: boolean;
  private readonly writeTurn: WriteTurn;
  private file: SyncStateFile = emptySyncState();
  state: RemoteState = { lastSyncAt: null, entries: {} };
  holdDeletions = false;
  ignored: string[] = [];
  private running: Promise<SyncResult> | null = null;
  private loaded = false;
  private loading: Promise<void> | null = null;
  private readonly stateWriter = new StateWriter();
  /** The time of the last run as the state file holds it (null: not written or read yet). */
  private savedSyncAt: number | null = null;
  /**
   * Hashes of local files by their size and modification time, for this engine's life: a file
   * whose stat is unchanged is not read again to find that it did not change.
   */
  private readonly localHashes = new Map<string, { size: number; mtime: number; hash: number }>();
  /**
   * Hashes of the bytes this engine sent per path, answered or not: a write whose answer was lost
   * still put them there, and a deletion may then remove them.
   */
  private readonly sent = new Map<string, Set<number>>();
  /** The walk order of the last run, reused while the set of paths stays the same. */
  private lastOrder: string[] = [];
  /** The paths the walk order was made of or last checked against. */
  private orderOf: ReadonlySet<string> | ReadonlyMap<string, RemoteEntry> | null = null;
  /** The last listing the backend answered, and the map of its entries by normalised path. */
  private lastListing: Listing | null = null;
  private lastListed: ReadonlyMap<string, RemoteEntry> | null = null;
  /**
   * The local files' sizes and times as this run's listing of the vault gave them; a path the
   * engine writes during the run leaves it, so that its next decision asks for its stat again.
   */
  private listedStats = new Map<string, VaultStat>();
  /** The storage's change count when this run listed the vault (undefined: it keeps none). */
  private listedAt: number | undefined;
  /** The sum of the remembered sizes while no entry changed. */
  private bytesSum: number | null = null;
  private readonly syncablePaths = new Map<string, boolean>();
  /** What the last run found, for the next one to take over while nothing it rests on changed. */
  private readonly keeper = new RunKeeper();
  /** Listings asked of the backend in this engine's life; each run's is numbered by this count. */
  private listings = 0;
  /** The number of the last listing: a backend answering that very listing again answers an old one. */
  private lastListingSeq = 0;
  /**
   * Paths this engine removed from the target, with the number of the last listing asked for before
   * the removal: a listing of that number or lower was taken before it and may still show the path.
   */
  private readonly removedAt = new Map<string, number>();

  constructor(vault: SyncVault, backend: SyncBackend, options: SyncEngineOptions = {}) {
    this.vault = vault;
    this.backend = backend;
    this.locale = options.locale ?? 'ru';
    this.deviceName = options.deviceName ?? DEFAULT_DEVICE_NAME;
    this.now = options.now ?? (() => Date.now());
    this.isOnline = options.isOnline ?? (() => true);
    this.ownQueue = options.queue === undefined;
    this.queue = options.queue ?? new ChangeQueue(vault.storage, this.now);
    this.texts = errorTextsFor(this.locale);
    this.versions = new VersionStore(vault.storage, this.now);
    this.crdt = new CrdtLogStore(vault.storage, this.deviceName);
    this.remoteKey = remoteKey(backend.id, backend.origin ?? '');
    const locks = vault.locks;
    this.writeTurn =
      options.writeTurn ?? (locks === undefined ? (_path, work) => work() : (path, work) => locks.run([pathKey(path)], work));
  }

  get storage(): VaultStorage {
    return this.vault.storage;
  }

  /** Once in the engine's life: the queue (when the engine made it), the state file, missing sizes. */
  load(): Promise<void> {
    if (this.loaded) return Promise.resolve();
    this.loading ??= (async () => {
      if (this.ownQueue) await this.queue.load();
      this.file = await loadSyncState(this.storage);
      const own = this.file.remotes[this.remoteKey];
      this.state = validRemoteState(own) ? { lastSyncAt: own.lastSyncAt, entries: { ...own.entries } } : { lastSyncAt: null, entries: {} };
      this.savedSyncAt = validRemoteState(own) ? own.lastSyncAt : null;
      this.bytesSum = null;
      this.loaded = true;
      await this.fillMissingSizes();
    })().finally(() => {
      this.loading = null;
    });
    return this.loading;
  }

  private async fillMissingSizes(): Promise<void> {
    for (const [path, entry] of Object.entries(this.state.entries)) {
      if (entry.size !== undefined) continue;
      try {
        const stat = await this.storage.stat(path);
        if (stat !== null) {
          entry.size = stat.size;
          this.entriesChanged(path);
        }
      } catch {
        // Left without a size.
      }
    }
  }

  /** Single flight: while a run is in progress every call answers that run. */
  sync(): Promise<SyncResult> {
    this.running ??= this.runSync().finally(() => {
      this.running = null;
    });
    return this.running;
  }

  status(): SyncStatus {
    return {
      state: this.queue.size > 0 ? 'syncing' : 'synced',
      lastSyncAt: this.state.lastSyncAt,
      noteCount: this.vault.notes().length,
      bytes: this.knownBytes(),
      pending: this.queue.size,
    };
  }

  knownBytes(): number {
    if (this.bytesSum === null) {
      let sum = 0;
      for (const path in this.state.entries) sum += this.state.entries[path].size ?? 0;
      this.bytesSum = sum;
    }
    return this.bytesSum;
  }

  /**
   * The path's entry was added, changed or forgotten: the file is written again, the sum counted
   * again, and the next run tells the path anew.
   */
  private entriesChanged(path: string): void {
    this.bytesSum = null;
    this.stateWriter.changed();
    this.keeper.touch(path);
  }

  /** Whether the run handles the path (`isSyncablePath`), told once per path in the engine's life. */
  syncable(path: string): boolean {
    let known = this.syncablePaths.get(path);
    if (known === undefined) this.syncablePaths.set(path, (known = isSyncablePath(path)));
    return known;
  }

  private async runSync(): Promise<SyncResult> {
    await this.load();
    this.ignored = [];
    const e = this.texts.errors;
    const result: SyncResult = {
      state: 'synced',
      lastSyncAt: this.state.lastSyncAt,
      noteCount: 0,
      bytes: 0,
      pending: this.queue.size,
      pushed: 0,
      pulled: 0,
      merged: 0,
      conflicts: 0,
      messages: [],
      ignored: this.ignored,
    };
    let listing: Listing;
    const asked = ++this.listings;
    try {
      listing = await this.backend.list();
    } catch (error) {
      let text: string;
      // A folder on this device is not reached over the network: its own text says why it is not there.
      if (isSyncError(error) && error.kind === 'unreachable' && this.backend.id !== LOCAL_BACKEND_ID) {
        const online = this.isOnline();
        result.state = online ? 'error' : 'offline';
        text = online ? e.cloudUnreachable : e.offline;
      } else {
        result.state = 'error';
        text = error instanceof Error && error.message !== '' ? error.message : e.syncFailed;
      }
      result.error = text;
      result.messages = [text];
      return this.complete(result);
    }
    // The very listing of an earlier run is as old as that run's.
    const listedSeq = listing === this.lastListing ? this.lastListingSeq : asked;
    this.lastListingSeq = listedSeq;
    const listed = this.listedMapOf(listing);
    // Removals older than this listing are in it: what it shows of those paths is new.
    for (const [path, seq] of this.removedAt) if (seq < listedSeq) this.removedAt.delete(path);
    const count = this.storage.changeCount;
    const taken = this.keeper.take(count, listed);
    let local: Set<string>;
    // A vault folder that could not be listed: this run's set is not kept for the next.
    let keepable = count !== undefined;
    if (taken !== null) {
      local = taken.kept.local;
      this.listedStats = taken.kept.stats;
    } else {
      this.listedStats = new Map();
      const found = await gatherLocalSet(this.storage, this.listedStats, (path) => this.syncable(path));
      local = found.paths;
      keepable &&= found.complete;
    }
    const gathered = local.size;
    this.listedAt = count;
    const partial = listing.partial === true;
    const changes = this.queue.size > 0 ? this.queue.list() : [];
    const moves = new Map<string, string>();
    for (const change of changes) if (change.to !== undefined) moves.set(change.path, change.to);
    const run: RunContext = { result, local, listed, drops: [], copied: new Map(), listedSeq, partial, moves };
    const queued = changes.map((change) => change.path);
    const localAllListed = taken !== null && taken.kept.listed === listed ? taken.kept.localAllListed : allIn(local, listed);
    // Every local and queued path listed too (the common case): the paths of the run are the listed ones.
    const onlyListed = localAllListed && queued.every((path) => listed.has(path));

    let removedElsewhere: RemovedElsewhereVerdict | null = null;
    this.holdDeletions = local.size === 0 && moreKeysThan(this.state.entries, 2);
    if (this.holdDeletions) {
      result.state = 'error';
      result.error = e.vaultLooksEmpty;
      this.message(run, e.vaultLooksEmpty);
    } else if (this.backend.removals !== undefined) {
      await applyReportedRemovals(this, run);
    } else if (!onlyListed) {
      // A local file the target does not list is the only kind that can have been removed elsewhere.
      const kept = taken?.removalsHold === true ? taken.kept.removedElsewhere : null;
      removedElsewhere = kept ?? readRemovedElsewhere(this, run, partial);
      const { missing, trusted } = removedElsewhere;
      run.missingMeansGone = trusted;
      if (trusted) await applyRemovedElsewhere(this, run, missing);
      else if (missing.length > 0) this.message(run, e.targetLooksIncomplete);
    }

    // Paths the last run found unchanged on both sides, with nothing changed since, are not walked.
    const order =
      taken?.walk != null
        ? sortForWalk(this.keeper.stillToWalk(taken.walk, this.queue.list(), run))
        : this.walkOrder(onlyListed ? listed : this.pathsOfRun(local, listed, this.queue.list().map((change) => change.path)));
    const slow = new Set<string>();
    for (const path of order) {
      // Most paths of a run changed on neither side: told in memory, without a wait or a request.
      if (this.quietlyUnchanged(path, run)) continue;
      slow.add(path);
      if (!this.syncable(path)) {
        this.noteIgnored(path);
        this.drop(run, path);
        continue;
      }
      try {
        await this.syncOne(path, run);
      } catch (error) {
        if (error instanceof LocalChanged) continue;
        result.state = 'error';
        result.error = isSyncError(error) ? error.message : e.syncFailed;
        this.message(run, result.error);
      }
    }
    const stats = this.listedStats;
    this.listedStats = new Map();
    await this.settleEtags();
    this.state.lastSyncAt = this.now();
    result.lastSyncAt = this.state.lastSyncAt;
    await this.saveState();
    await Promise.all(run.drops);
    // Nothing changed the vault since it was listed (this run wrote nothing there either): the next
    // run may take over what this one found.
    if (keepable && count !== undefined && this.storage.changeCount === count && local.size === gathered) {
      this.keeper.keep({ count, local, stats, listed, localAllListed, slow, removedElsewhere });
    }
    if (result.state === 'synced' && this.queue.size > 0) result.state = 'syncing';
    return this.complete(result);
  }

  /** The etags of this run's writes that the target answered without one, where it can tell them now. */
  private async settleEtags(): Promise<void> {
    let settled: Map<string, { etag: string; uncertain?: boolean }>;
    try {
      settled = (await this.backend.settleEtags?.()) ?? new Map();
    } catch {
      return;
    }
    for (const [path, { etag, uncertain }] of settled) {
      const entry = this.state.entries[path];
      if (entry === undefined || entry.etag !== '') continue;
      entry.etag = etag;
      if (uncertain === true) entry.uncertain = true;
      else delete entry.uncertain;
      this.entriesChanged(path);
    }
  }

  /**
   * The target's entries by normalised path. The map of the last run is kept with the listing it
   * was made of: a backend that answers the very same listing again (its worker found the target
   * unchanged) gets it back without a pass over the entries. Runs only read the map.
   */
  private listedMapOf(listing: Listing): ReadonlyMap<string, RemoteEntry> {
    if (listing === this.lastListing && this.lastListed !== null) return this.lastListed;
    const listed = new Map<string, RemoteEntry>();
    for (const entry of listing) {
      const path = normalizeVaultPath(entry.path);
      if (path !== '') listed.set(path, path === entry.path ? entry : { ...entry, path });
    }
    this.lastListing = listing;
    this.lastListed = listed;
    return listed;
  }

  /** Every path of the run: the local and the listed ones, and those with a queued change. */
  private pathsOfRun(local: ReadonlySet<string>, listed: ReadonlyMap<string, RemoteEntry>, queued: readonly string[]): Set<string> {
    const all = new Set<string>(local);
    for (const path of listed.keys()) all.add(path);
    for (const path of queued) all.add(path);
    return all;
  }

  /**
   * CRDT logs after all other paths; within each group by the platform's collation. The order of
   * the last run is reused for the same paths: told by the map's identity where the paths are the
   * keys of the kept listed map, otherwise path by path.
   */
  private walkOrder(all: ReadonlySet<string> | ReadonlyMap<string, RemoteEntry>): readonly string[] {
    if (this.lastOrder.length === all.size && (all === this.orderOf || this.lastOrder.every((path) => all.has(path)))) {
      this.orderOf = all;
      return this.lastOrder;
    }
    this.lastOrder = sortForWalk([...all.keys()]);
    this.orderOf = all;
    return this.lastOrder;
  }

  private complete(result: SyncResult): SyncResult {
    result.noteCount = this.vault.notes().length;
    result.bytes = this.knownBytes();
    result.pending = this.queue.size;
    result.lastSyncAt = this.state.lastSyncAt;
    result.ignored = [...this.ignored];
    return result;
  }

  /**
   * Writes the state file. With the text base of every plain note it grows to tens of megabytes:
   * while no entry changed, the file is written only when its remembered time of the last run is
   * older than `STATE_REFRESH_MS` (or the file is gone), so a run that moved nothing writes nothing.
   */
  private async saveState(): Promise<void> {
    const lastSyncAt = this.state.lastSyncAt ?? 0;
    if (!this.stateWriter.dirty && this.savedSyncAt !== null && lastSyncAt - this.savedSyncAt < STATE_REFRESH_MS) {
      if ((await this.storage.stat(SYNC_STATE_PATH).catch(() => null)) !== null) return;
    }
    await this.stateWriter.write(this.storage, this.file, this.remoteKey, this.state);
    this.savedSyncAt = lastSyncAt;
  }

  forget(path: string): void {
    if (this.state.entries[path] === undefined) return;
    delete this.state.entries[path];
    this.entriesChanged(path);
  }

  /**
   * Whether the local file is still what was synchronised: its hash and size equal the entry's.
   * Null when the file is gone. The hash of a file whose stat did not change is taken from memory.
   */
  async unchangedLocally(path: string, entry: RemoteState['entries'][string]): Promise<boolean | null> {
    let stat;
    try {
      stat = await this.storage.stat(path);
    } catch {
      return false;
    }
    if (stat === null) return null;
    let hash = this.knownHash(path, entry, stat);
    if (hash === null) {
      const bytes = await this.storage.read(path);
      if (bytes === null) return null;
      hash = fnv1a32(bytes);
      if (bytes.length === stat.size) this.localHashes.set(path, { size: stat.size, mtime: stat.mtime, hash });
      if (bytes.length !== entry.size && entry.size !== undefined) return false;
    }
    return this.settleUnchanged(path, entry, stat, hash);
  }

  /**
   * The file's size and time from this run's listing of the vault while nothing changed the vault
   * through the storage since: they then describe what a read answers now, as far as the listing is
   * fresh (as a stat would). Undefined otherwise.
   */
  private listedStatNow(path: string): VaultStat | undefined {
    const count = this.storage.changeCount;
    return count !== undefined && count === this.listedAt ? this.listedStats.get(path) : undefined;
  }

  /** The local file's hash where its stat vouches for one known already; null when it must be read. */
  private knownHash(path: string, entry: RemoteState['entries'][string], stat: VaultStat): number | null {
    const known = this.localHashes.get(path);
    if (known !== undefined && known.size === stat.size && known.mtime === stat.mtime) return known.hash;
    // The time and size the file had when it was last found unchanged, kept across restarts.
    if (stat.mtime > 0 && entry.localMtime === stat.mtime && entry.size === stat.size) return entry.baseHash;
    return null;
  }

  /** Whether a file of this stat and hash holds the entry's bytes; its time is remembered when so. */
  private settleUnchanged(path: string, entry: RemoteState['entries'][string], stat: VaultStat, hash: number): boolean {
    const unchanged = hash === entry.baseHash && (entry.size === undefined || entry.size === stat.size);
    if (unchanged && stat.mtime > 0 && entry.localMtime !== stat.mtime) {
      entry.localMtime = stat.mtime;
      this.entriesChanged(path);
    }
    return unchanged;
  }

  /**
   * The decision of a path that changed on neither side, taken in memory: it is on both sides, no
   * change is queued, the target lists the remembered etag (one it vouches for), and the local size
   * and time from this run's listing of the vault vouch for the remembered bytes. Such a path needs
   * nothing, which is what deciding it the long way would find. False sends it the long way.
   */
  private quietlyUnchanged(path: string, run: RunContext): boolean {
    const entry = this.state.entries[path];
    if (entry === undefined || entry.etag === '' || entry.uncertain === true || (this.queue.size > 0 && this.queue.has(path))) return false;
    if (run.listed.get(path)?.etag !== entry.etag || !run.local.has(path)) return false;
    const stat = this.listedStats.get(path);
    if (stat === undefined || !this.syncable(path)) return false;
    const hash = this.knownHash(path, entry, stat);
    return hash !== null && this.settleUnchanged(path, entry, stat, hash);
  }

  /** Decides one syncable path by the first rule that applies. */
  private async syncOne(path: string, run: RunContext): Promise<void> {
    const inLocal = run.local.has(path);
    const listed = run.listed.get(path);
    const entry = this.state.entries[path];
    const change: PendingChange | undefined = this.queue.get(path);
    if (!inLocal && (change?.kind === 'delete' || (entry !== undefined && listed === undefined))) {
      if (this.holdDeletions) return;
      // Missing from a listing that left something out (or lacks most files) says nothing: the
      // queued change and the entry wait for a listing that can tell.
      if (listed === undefined && entry !== undefined && !this.missingMeansGone(run)) return;
      if (listed !== undefined) {
        // A version this device never had (written elsewhere since) comes back instead of the
        // deletion going out: removing it would lose that writing.
        let held = entry === undefined || listed.etag !== entry.etag ? undefined : await this.targetHolds(path, entry);
        if (held === undefined) {
          const got = await this.backend.get(path);
          held = got === null ? false : this.sent.get(path)?.has(fnv1a32(got.data)) === true ? true : got;
        }
        if (held !== true && held !== false) {
          if (change?.kind === 'delete' && change.to !== undefined) await keepMovedAway(this, path, change.to, held, run);
          else await this.pull(path, run, null, held);
          return;
        }
        if (held === true) await this.removeFromTarget(path);
      }
      this.forget(path);
      this.drop(run, path);
      return;
    }
    if (!inLocal && listed !== undefined) {
      // This engine removed the path after the listing was taken: what the listing shows is gone.
      if ((this.removedAt.get(path) ?? -1) >= run.listedSeq) return;
      await this.pull(path, run, null);
      return;
    }
    let fetched: RemoteFile | undefined;
    // An etag this device never learnt (a write whose answer gave none) is checked like an uncertain one.
    const unknownEtag = entry !== undefined && entry.etag === '';
    if (listed !== undefined && entry !== undefined && (listed.etag === entry.etag || unknownEtag) && !this.queue.has(path)) {
      // The common case of a run: neither side changed, found without reading the file again.
      const unchanged = await this.unchangedLocally(path, entry);
      if (unchanged === null) return;
      if (unchanged) {
        const held = await this.targetHolds(path, entry, false);
        if (held === true) {
          this.drop(run, path);
          return;
        }
        // Listed, then gone when read: another device removed it meanwhile. Sending the unchanged
        // file again would undo that; the next run's listing tells it as removed elsewhere.
        if (held === false) return;
        fetched = held;
      }
    }
    const mine = await this.storage.read(path);
    if (mine === null) return;
    // What vouches for the bytes just read: a push remembers it, and the next run need not read them.
    const local = this.listedStatNow(path);
    if (listed === undefined) {
      await this.pushNew(path, mine, run, local);
      return;
    }
    const localChanged =
      entry === undefined ||
      fnv1a32(mine) !== entry.baseHash ||
      (entry.size !== undefined && entry.size !== mine.length) ||
      this.queue.has(path);
    const remoteChanged = entry === undefined || listed.etag !== entry.etag || fetched !== undefined;
    if (!localChanged && !remoteChanged) {
      this.drop(run, path);
    } else if (localChanged && !remoteChanged) {
      await this.pushOver(path, mine, entry!, run, local);
    } else if (!localChanged) {
      await this.pull(path, run, mine, fetched);
    } else {
      await mergeStep(this, path, mine, run, fetched);
    }
  }

  /**
   * Removes the path from the target; a failure fails the path (its change and entry stay). The
   * removal is noted against the listings taken before it.
   */
  async removeFromTarget(path: string): Promise<void> {
    await this.backend.remove(path);
    this.removedAt.set(path, this.listings);
  }

  /** Whether a path missing from this run's listing is gone from the target. */
  private missingMeansGone(run: RunContext): boolean {
    run.missingMeansGone ??= !run.partial && (this.backend.removals !== undefined || listingLooksWhole(this, run));
    return run.missingMeansGone;
  }

  /**
   * Writes to the target, first noting what is sent. A write that failed may still have landed (its
   * answer lost): the target is asked once, and holding exactly these bytes counts as written. Left
   * unknown, the path would look new to the next run, and a note another device moved or trashed
   * meanwhile would be sent back under its old name.
   */
  async put(path: string, bytes: Uint8Array, ifMatch?: string): Promise<PutResult> {
    let hashes = this.sent.get(path);
    if (hashes === undefined) this.sent.set(path, (hashes = new Set()));
    hashes.add(fnv1a32(bytes));
    try {
      return await this.backend.put(path, bytes, ifMatch);
    } catch (error) {
      if (isPreconditionFailed(error)) throw error;
      const there = await this.backend.get(path).catch(() => null);
      if (there === null || !bytesEqual(there.data, bytes)) throw error;
      return there.uncertain === true ? { etag: there.etag, uncertain: true } : { etag: there.etag };
    }
  }

  /**
   * Whether the target still holds the remembered bytes, where its etag alone cannot tell (an
   * uncertain etag, or a target that takes any write; `always` false asks only for the former):
   * true, or what it holds instead (false: nothing).
   */
  private async targetHolds(path: string, entry: RemoteState['entries'][string], always = true): Promise<true | false | RemoteFile> {
    if (entry.uncertain !== true && entry.etag !== '' && (!always || this.backend.conditionalWrites !== false)) return true;
    const got = await this.backend.get(path);
    if (got === null) return false;
    if (fnv1a32(got.data) !== entry.baseHash || got.data.length !== (entry.size ?? got.data.length)) return got;
    entry.etag = got.etag;
    if (got.uncertain === true) entry.uncertain = true;
    else delete entry.uncertain;
    this.entriesChanged(path);
    return true;
  }

  /**
   * Pushes a file the target must not hold yet; one it holds after all goes to the merge step.
   * A target that takes any write is asked first.
   */
  async pushNew(path: string, bytes: Uint8Array, run: RunContext, local?: VaultStat): Promise<void> {
    if (this.backend.conditionalWrites === false) {
      const got = await this.backend.get(path);
      if (got !== null) {
        await mergeStep(this, path, bytes, run, got);
        return;
      }
    }
    let written;
    try {
      written = await this.put(path, bytes, NEW_FILE);
    } catch (error) {
      if (!isPreconditionFailed(error)) throw error;
      await mergeStep(this, path, bytes, run);
      return;
    }
    this.remember(path, bytes, written.etag, written.uncertain, local);
    this.drop(run, path);
    run.result.pushed++;
  }

  /** Pushes a local change over the remembered version; any other version there goes to the merge step. */
  private async pushOver(path: string, mine: Uint8Array, entry: RemoteState['entries'][string], run: RunContext, local?: VaultStat): Promise<void> {
    const held = await this.targetHolds(path, entry);
    if (held !== true) {
      if (held === false) await this.pushNew(path, mine, run, local);
      else await mergeStep(this, path, mine, run, held);
      return;
    }
    let written;
    try {
      written = await this.put(path, mine, entry.etag);
    } catch (error) {
      if (!isPreconditionFailed(error)) throw error;
      await mergeStep(this, path, mine, run);
      return;
    }
    this.remember(path, mine, written.etag, written.uncertain, local);
    this.drop(run, path);
    run.result.pushed++;
  }

  /**
   * Gets the path (or takes what was fetched already) and writes it locally while the local file
   * still holds `expected`; a local text it replaces goes into the note's history first.
   */
  private async pull(path: string, run: RunContext, expected: Uint8Array | null, fetched?: RemoteFile | null): Promise<void> {
    const got = fetched !== undefined ? fetched : await this.backend.get(path);
    if (got === null) return;
    if (expected !== null && bytesEqual(expected, got.data)) {
      // The target holds these bytes under an etag this device did not know (a write it made whose
      // answer gave none): nothing to pull.
      this.remember(path, got.data, got.etag, got.uncertain);
      this.drop(run, path);
      return;
    }
    if (expected !== null) await this.keepLocalText(path, expected);
    await this.writeLocal(path, got.data, expected);
    this.remember(path, got.data, got.etag !== '' ? got.etag : (run.listed.get(path)?.etag ?? ''), got.uncertain);
    this.drop(run, path);
    await this.refresh(path);
    run.result.pulled++;
  }

  /** The note's id, as its version history and CRDT log know it. */
  noteIdOf(path: string): string {
    return this.vault.metaOf(path)?.id ?? noteStemOf(path);
  }

  /** A plain note's local text into its history (source "local") before a pull or merge replaces it. */
  async keepLocalText(path: string, bytes: Uint8Array): Promise<void> {
    if (!isNotePath(path) || isEncryptedNotePath(path)) return;
    await this.versions.push(this.noteIdOf(path), utf8Decode(bytes), LOCAL_SOURCE, false);
  }

  /** A file removed on the target goes to the app's trash here (a CRDT log is removed: it is made again). */
  async trashLocal(path: string, outright: boolean): Promise<void> {
    this.forgetLocal(path);
    if (!outright && this.vault.trash !== undefined) {
      await this.vault.trash(path);
      return;
    }
    await this.writeTurn(path, () => this.storage.remove(path));
    await pruneEmptyAncestors(this.storage, parentPathOf(path));
  }

  /**
   * Writes a local file in its write turn, after checking that it still holds what the engine read
   * (null: no file). A save that came in between wins: the path is left for the next run.
   */
  async writeLocal(path: string, bytes: Uint8Array, expected: Uint8Array | null): Promise<void> {
    await this.writeTurn(path, async () => {
      const current = await this.storage.read(path);
      const same = current === null || expected === null ? current === expected : bytesEqual(current, expected);
      if (!same) throw new LocalChanged(path);
      this.forgetLocal(path);
      await writeAtomic(this.storage, path, bytes);
    });
  }

  /** Runs work that reads and writes one local file in that file's write turn. */
  inTurn<T>(path: string, work: () => Promise<T>): Promise<T> {
    this.forgetLocal(path);
    return this.writeTurn(path, work);
  }

  /** A local file the engine writes: what it knew of its bytes and stat no longer holds. */
  private forgetLocal(path: string): void {
    this.localHashes.delete(path);
    this.listedStats.delete(path);
  }

  /** `local`: the local file's size and time as they were when these bytes were read from it. */
  remember(path: string, bytes: Uint8Array, etag: string, uncertain?: boolean, local?: VaultStat): void {
    const entry: RemoteState['entries'][string] = { etag, baseHash: fnv1a32(bytes), syncedAt: this.now(), size: bytes.length };
    if (uncertain === true) entry.uncertain = true;
    const previous = this.state.entries[path];
    if (local !== undefined && local.mtime > 0 && local.size === bytes.length) {
      entry.localMtime = local.mtime;
    } else if (previous?.localMtime !== undefined && previous.baseHash === entry.baseHash && previous.size === entry.size) {
      // The same bytes as before: the local file's time then still vouches for them.
      entry.localMtime = previous.localMtime;
    }
    if (isNotePath(path) && !isEncryptedNotePath(path)) entry.base = utf8Decode(bytes);
    this.state.entries[path] = entry;
    this.entriesChanged(path);
  }

  drop(run: RunContext, path: string): void {
    if (this.queue.has(path)) run.drops.push(this.queue.done(path));
  }

  async refresh(path: string): Promise<void> {
    if (isNotePath(path)) await this.vault.refresh(path);
  }

  message(run: RunContext, text: string): void {
    if (!run.result.messages.includes(text)) run.result.messages.push(text);
  }

  noteIgnored(path: string): void {
    const shown = reportedPath(path);
    if (!this.ignored.includes(shown)) this.ignored.push(shown);
  }
}

/** Whether the record has more than `count` keys, told without listing them all. */
function moreKeysThan(record: object, count: number): boolean {
  let seen = 0;
  for (const _key in record) if (++seen > count) return true;
  return false;
}

/** Whether every path of the set is a key of the map. */
function allIn(paths: ReadonlySet<string>, map: ReadonlyMap<string, unknown>): boolean {
  if (paths.size > map.size) return false;
  for (const path of paths) if (!map.has(path)) return false;
  return true;
}
