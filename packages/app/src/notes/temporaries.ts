/** Temporary files that a crash left in the service folder's tmp folder. */
import { TMP_FOLDER, type VaultStorage } from '../vault';

/** A temporary file this old cannot belong to a write still in progress. */
export const STALE_TEMPORARY_MS = 10 * 60_000;

/**
 * Removes the "*.tmp" files directly in the tmp folder that are older than
 * `STALE_TEMPORARY_MS` (or of unknown age). Rename work folders are never
 * touched: a journal that still exists needs them. Failures are ignored.
 */
export async function removeStaleTemporaries(storage: VaultStorage, now: number): Promise<number> {
  let removed = 0;
  let entries;
  try {
    entries = await storage.list(TMP_FOLDER);
  } catch {
    return 0;
  }
  for (const entry of entries) {
    if (entry.isDirectory || !entry.name.endsWith('.tmp')) continue;
    try {
      const stat = await storage.stat(entry.path);
      if (stat === null || (stat.mtime > 0 && now - stat.mtime < STALE_TEMPORARY_MS)) continue;
      await storage.remove(entry.path);
      removed++;
    } catch {
      // Tried again at the next open.
    }
  }
  return removed;
}
