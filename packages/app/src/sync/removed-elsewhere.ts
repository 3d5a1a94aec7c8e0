/**
 * Files removed on the target. A target that reports its removals (the maker's cloud) names them.
 * For targets that report none (a folder, WebDAV) they are read from a complete listing: a path
 * this device synchronised, absent from the target now, was removed (or renamed, or moved) on
 * another device. When the local file is still what was synchronised it goes to the app's trash,
 * as a delete here would; when it changed here it stays and goes up again.
 *
 * Nothing is removed from a listing that left something out, nor from one that lacks more than half
 * of the remembered files: an emptied or replaced target gets its files back instead.
 */
import { fnv1a32, normalizeVaultPath, parentPathOf } from '../vault';
import { isInCrdtFolder, isSyncablePath, pruneEmptyAncestors } from './local-set';
import type { RunContext, SyncEngine } from './engine';

/** More remembered entries than this before a target missing most of them is held. */
const HOLD_ABOVE = 2;

/**
 * In one pass over the remembered paths: those of the local set that the target no longer lists,
 * and whether removals may be read from this run's listing (false when it looks incomplete).
 */
export function readRemovedElsewhere(engine: SyncEngine, run: RunContext, partial: boolean): { missing: string[]; trusted: boolean } {
  const missing: string[] = [];
  const whole = listingLooksWhole(engine, run, missing);
  return { missing, trusted: !partial && whole };
}

/**
 * Whether the listing holds at least half of the remembered files (or there are only a few): a
 * path missing from it then is gone from the target. `missing` receives the local paths absent from it.
 */
export function listingLooksWhole(engine: SyncEngine, run: RunContext, missing?: string[]): boolean {
  let remembered = 0;
  let absent = 0;
  for (const path in engine.state.entries) {
    if (!engine.syncable(path)) continue;
    remembered++;
    if (run.listed.has(path)) continue;
    absent++;
    if (run.local.has(path)) missing?.push(path);
  }
  return remembered <= HOLD_ABOVE || absent * 2 <= remembered;
}

export async function applyRemovedElsewhere(engine: SyncEngine, run: RunContext, paths: readonly string[]): Promise<void> {
  let removed = 0;
  for (const path of paths) {
    const entry = engine.state.entries[path];
    if (entry === undefined) continue;
    const unchanged = await engine.unchangedLocally(path, entry);
    if (unchanged === null) continue;
    if (!unchanged) {
      // Changed here since: kept, and pushed again as a new file by the walk.
      engine.forget(path);
      await engine.queue.enqueue(path, 'put');
      engine.message(run, engine.texts.errors.deletedElsewhereKept);
      continue;
    }
    await engine.trashLocal(path, isInCrdtFolder(path));
    run.local.delete(path);
    engine.forget(path);
    await engine.queue.done(path);
    removed++;
  }
  if (removed > 0) run.result.removed = (run.result.removed ?? 0) + removed;
}

/** Removals the target reports since the last completed run (the maker's cloud); files changed here since stay. */
export async function applyReportedRemovals(engine: SyncEngine, run: RunContext): Promise<void> {
  if (engine.state.lastSyncAt === null || engine.backend.removals === undefined) return;
  let reported: string[];
  try {
    reported = await engine.backend.removals(engine.state.lastSyncAt);
  } catch {
    return;
  }
  let removed = 0;
  for (const raw of reported) {
    const path = normalizeVaultPath(raw);
    if (path === '') continue;
    if (!isSyncablePath(path)) {
      engine.noteIgnored(path);
      continue;
    }
    if (run.listed.has(path)) continue;
    if (!run.local.has(path)) {
      engine.forget(path);
      await engine.queue.done(path);
      continue;
    }
    const entry = engine.state.entries[path];
    const bytes = await engine.storage.read(path).catch(() => null);
    if (entry === undefined || bytes === null || fnv1a32(bytes) !== entry.baseHash) {
      await engine.queue.enqueue(path, 'put');
      engine.message(run, engine.texts.errors.deletedElsewhereKept);
      continue;
    }
    try {
      await engine.storage.remove(path);
    } catch {
      // Counted as removed: the next run finds it only if it is still there.
    }
    run.local.delete(path);
    engine.forget(path);
    await engine.queue.done(path);
    await pruneEmptyAncestors(engine.storage, parentPathOf(path));
    removed++;
  }
  if (removed > 0) {
    run.result.removed = removed;
    await engine.vault.rebuild();
  }
}
