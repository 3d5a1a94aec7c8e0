/**
 * What a sync run found, kept for the next run of the same engine: the vault's files with the sizes
 * and times its listing gave, and which paths the walk had to decide the long way. A run in which
 * nothing that finding rests on changed takes it over instead of listing the vault again and telling
 * every path anew.
 *
 * The vault side rests on the storage's change count. Every change made through the storage raises
 * it, and so do forgetting its listing (the window coming back) and a lookup that found the disk
 * other than listed; that is how changes other programs made reach the page at all, since the
 * storage answers lists and stats from its own kept listing until then. So a local set kept while
 * the count reads the same is exactly as fresh as that listing would be. (Where the host could not
 * give the listing and the storage reads folders from the disk each time, a file another program
 * put there waits for the next forgetting instead of the next run; a path that changed on the target
 * is still read from the disk when its turn comes.) A storage without the count is listed afresh
 * every run, and so is a vault with a folder that could not be listed.
 *
 * The verdicts ("changed on neither side") rest in addition on the remembered entries, the change
 * queue and the target's listing: they are taken over only for the very listing they were made
 * against (a target that found its listing unchanged answers the same one), and a path whose entry
 * changed since, or that is queued now, is walked again.
 */
import type { VaultStat } from '../vault';
import type { RemoteEntry } from './backend';

/** The outcome of reading removals from the listing, as the walk before the paths found it. */
export interface RemovedElsewhereVerdict {
  missing: string[];
  trusted: boolean;
}

/** One run's finding, kept while the storage's count reads `count`. */
export interface KeptRun {
  count: number;
  local: Set<string>;
  /** The local files' sizes and times as the vault's listing gave them. */
  stats: Map<string, VaultStat>;
  /** The target's entries the verdicts were made against. */
  listed: ReadonlyMap<string, RemoteEntry>;
  /** Whether every local path is a key of `listed`. */
  localAllListed: boolean;
  /** The paths the run decided the long way (every other one changed on neither side). */
  slow: Set<string>;
  /** Null where the run did not read removals from the listing. */
  removedElsewhere: RemovedElsewhereVerdict | null;
}

/** What a run takes over from the last one. */
export interface TakenOver {
  kept: KeptRun;
  /**
   * The paths the run must still walk, when the verdicts hold for this run's listing: the kept
   * slow ones and those whose entries changed since (the caller adds the queued ones). Null: every
   * path is walked.
   */
  walk: Set<string> | null;
  /** Whether the kept removals verdict still holds (no entry changed since). */
  removalsHold: boolean;
}

export class RunKeeper {
  private kept: KeptRun | null = null;
  /** The paths whose remembered entries changed since the last run took over or gathered. */
  private touched = new Set<string>();

  /** A remembered entry was added, changed or forgotten. */
  touch(path: string): void {
    this.touched.add(path);
  }

  /**
   * At a run's start, once the target was listed: the kept finding where the storage's count still
   * reads as it did, else null. Either way nothing stays kept: only a run that ends clean keeps its
   * own (`keep`), so a run that fails half way leaves the next one to gather afresh.
   */
  take(count: number | undefined, listed: ReadonlyMap<string, RemoteEntry>): TakenOver | null {
    const kept = this.kept;
    this.kept = null;
    const touched = this.touched;
    this.touched = new Set();
    if (kept === null || count === undefined || kept.count !== count) return null;
    if (kept.listed !== listed) return { kept, walk: null, removalsHold: false };
    const walk = new Set(kept.slow);
    for (const path of touched) walk.add(path);
    return { kept, walk, removalsHold: touched.size === 0 };
  }

  /**
   * The paths of a run that takes over the verdicts and must still be walked: those of `walk`, those
   * whose entries changed since the run began, and the queued ones; each only while it is a path of
   * the run (local, listed or queued).
   */
  stillToWalk(walk: ReadonlySet<string>, queued: readonly { path: string }[], run: { local: ReadonlySet<string>; listed: ReadonlyMap<string, unknown> }): string[] {
    const out = new Set<string>();
    for (const paths of [walk, this.touched]) {
      for (const path of paths) if (run.local.has(path) || run.listed.has(path)) out.add(path);
    }
    for (const { path } of queued) out.add(path);
    return [...out];
  }

  /**
   * At a clean end (the count reads `run.count` still, so neither this run nor anyone else changed
   * the vault meanwhile): the finding is kept, with the paths whose entries changed during the run
   * among those to walk again.
   */
  keep(run: KeptRun): void {
    for (const path of this.touched) run.slow.add(path);
    this.touched = new Set();
    this.kept = run;
  }
}
