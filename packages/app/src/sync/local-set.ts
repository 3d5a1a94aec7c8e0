/** Which paths a sync run handles, and the vault's side of a run: its files and its empty folders. */
import {
  CRDT_FOLDER,
  isAttachmentPath,
  isCrdtLogPath,
  isNotePath,
  isServicePath,
  normalizeVaultPath,
  parentPathOf,
  type VaultStat,
  type VaultStorage,
} from '../vault';

/** A CRDT log, or a note or an attachment outside the service folder. */
export function isSyncablePath(path: string): boolean {
  if (isServicePath(path)) return isCrdtLogPath(path);
  return isNotePath(path) || isAttachmentPath(path);
}

/** Inside the service folder's "crdt" folder: such paths are walked after all others. */
export function isInCrdtFolder(path: string): boolean {
  return normalizeVaultPath(path).toLowerCase().startsWith(`${CRDT_FOLDER}/`);
}

/** The walk order of a run: CRDT logs after all other paths; within each group by the platform's collation. Sorts in place. */
export function sortForWalk(paths: string[]): string[] {
  const collator = new Intl.Collator();
  return paths.sort((a, b) => Number(isInCrdtFolder(a)) - Number(isInCrdtFolder(b)) || collator.compare(a, b));
}

/** How an ignored path is reported: at most 200 characters, then "…". */
export function reportedPath(path: string): string {
  return path.length > 200 ? `${path.slice(0, 200)}…` : path;
}

/**
 * The vault's files of a run: every note and attachment outside the service folder (a folder that
 * cannot be listed counts as empty) and every file directly inside the service folder's "crdt" folder.
 * Where the listing gives a file's size and time, they go into `stats`. `syncable` may answer
 * `isSyncablePath` from what it remembers of earlier runs. `complete` is false when a folder could
 * not be listed: such a set holds for this run only.
 */
export async function gatherLocalSet(
  storage: VaultStorage,
  stats?: Map<string, VaultStat>,
  syncable: (path: string) => boolean = isSyncablePath,
): Promise<{ paths: Set<string>; complete: boolean }> {
  const out = new Set<string>();
  let complete = true;
  const walk = async (folder: string) => {
    let entries;
    try {
      entries = await storage.list(folder);
    } catch {
      complete = false;
      return;
    }
    // Below a folder that is not the service folder nothing is (the test reads the first segment).
    const prefix = folder === '' ? null : `${folder}/`;
    for (const entry of entries) {
      const path = normalizeVaultPath(entry.path);
      if ((prefix === null || !path.startsWith(prefix)) && isServicePath(path)) continue;
      if (entry.isDirectory) await walk(path);
      // Outside the service folder a syncable file is a note or an attachment.
      else if (syncable(path)) {
        out.add(path);
        if (entry.stat !== undefined) stats?.set(path, entry.stat);
      }
    }
  };
  await walk('');
  try {
    for (const entry of await storage.list(CRDT_FOLDER)) {
      if (entry.isDirectory) continue;
      const path = normalizeVaultPath(entry.path);
      out.add(path);
      if (entry.stat !== undefined) stats?.set(path, entry.stat);
    }
  } catch {
    // No logs to offer.
    complete = false;
  }
  return { paths: out, complete };
}

/** Removes empty folders upward from the folder, stopping at the root, the service folder or anything held. */
export async function pruneEmptyAncestors(storage: VaultStorage, folder: string): Promise<void> {
  let current = normalizeVaultPath(folder);
  while (current !== '' && !isServicePath(current)) {
    let entries;
    try {
      entries = await storage.list(current);
    } catch {
      return;
    }
    if (entries.length > 0) return;
    try {
      await storage.remove(current);
    } catch {
      // Left in place.
    }
    current = parentPathOf(current);
  }
}
