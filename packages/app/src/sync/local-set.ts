/** Which paths a sync run handles, and the vault's side of a run: its files and its empty folders. */
import {
  CRDT_FOLDER,
  isAttachmentPath,
  isCrdtLogPath,
  isNotePath,
  isServicePath,
  normalizeVaultPath,
  parentPathOf,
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

/** How an ignored path is reported: at most 200 characters, then "…". */
export function reportedPath(path: string): string {
  return path.length > 200 ? `${path.slice(0, 200)}…` : path;
}

/**
 * The vault's files of a run: every note and attachment outside the service folder (a folder that
 * cannot be listed counts as empty) and every file directly inside the service folder's "crdt" folder.
 */
export async function gatherLocalSet(storage: VaultStorage): Promise<Set<string>> {
  const out = new Set<string>();
  const walk = async (folder: string) => {
    let entries;
    try {
      entries = await storage.list(folder);
    } catch {
      return;
    }
    for (const entry of entries) {
      const path = normalizeVaultPath(entry.path);
      if (isServicePath(path)) continue;
      if (entry.isDirectory) await walk(path);
      else if (isNotePath(path) || isAttachmentPath(path)) out.add(path);
    }
  };
  await walk('');
  try {
    for (const entry of await storage.list(CRDT_FOLDER)) {
      if (!entry.isDirectory) out.add(normalizeVaultPath(entry.path));
    }
  } catch {
    // No logs to offer.
  }
  return out;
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
