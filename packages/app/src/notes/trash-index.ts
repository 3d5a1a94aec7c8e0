/** The trash index on disk, read back and checked against the trashed files themselves. */
import {
  TRASH_FOLDER,
  TRASH_INDEX_PATH,
  noteStemOf,
  normalizeVaultPath,
  randomHexId,
  readJson,
  type VaultStorage,
} from '../vault';
import type { TrashEntry } from './types';

const ENTRY_NAME = /^([0-9a-f]{24})__(.+)$/;

/** A trashed file lies directly in the trash folder; an entry naming anything else is not followed. */
function isTrashedFilePath(path: string): boolean {
  const normal = normalizeVaultPath(path);
  const prefix = `${TRASH_FOLDER}/`;
  return normal.startsWith(prefix) && !normal.slice(prefix.length).includes('/') && normal !== TRASH_INDEX_PATH;
}

function parseEntry(value: unknown): TrashEntry | null {
  if (typeof value !== 'object' || value === null) return null;
  const v = value as Record<string, unknown>;
  if (typeof v.id !== 'string' || typeof v.originalPath !== 'string' || typeof v.trashPath !== 'string') return null;
  if (!isTrashedFilePath(v.trashPath) || normalizeVaultPath(v.originalPath) === '') return null;
  return {
    id: v.id,
    originalPath: v.originalPath,
    trashPath: normalizeVaultPath(v.trashPath),
    deletedAt: typeof v.deletedAt === 'number' ? v.deletedAt : 0,
    title: typeof v.title === 'string' ? v.title : noteStemOf(v.originalPath),
  };
}

/**
 * The trash as it stands: the entries of the index whose files exist, and an
 * entry for every trashed file that the index lost (a damaged index, or a
 * crash between moving a note and writing the index). A missing, damaged or
 * unreadable index gives no entries of its own.
 */
export async function loadTrash(storage: VaultStorage, now: number): Promise<TrashEntry[]> {
  let listed: unknown = null;
  try {
    listed = await readJson(storage, TRASH_INDEX_PATH);
  } catch {
    listed = null;
  }
  const entries: TrashEntry[] = [];
  const ids = new Set<string>();
  if (Array.isArray(listed)) {
    for (const value of listed) {
      const entry = parseEntry(value);
      if (entry === null || ids.has(entry.id)) continue;
      ids.add(entry.id);
      entries.push(entry);
    }
  }
  let files: string[];
  try {
    files = (await storage.list(TRASH_FOLDER)).filter((e) => !e.isDirectory).map((e) => normalizeVaultPath(e.path));
  } catch {
    return entries;
  }
  const present = new Set(files);
  const kept = entries.filter((entry) => present.has(entry.trashPath));
  const named = new Set(kept.map((entry) => entry.trashPath));
  for (const path of files) {
    if (named.has(path) || !isTrashedFilePath(path)) continue;
    const name = path.slice(TRASH_FOLDER.length + 1);
    const match = ENTRY_NAME.exec(name);
    let id = match && !ids.has(match[1]) ? match[1] : randomHexId();
    while (ids.has(id)) id = randomHexId();
    ids.add(id);
    const original = match ? match[2] : name;
    let deletedAt = now;
    try {
      const stat = await storage.stat(path);
      if (stat !== null && stat.mtime > 0) deletedAt = stat.mtime;
    } catch {
      // The time of the move is unknown; it counts from now.
    }
    kept.push({ id, originalPath: original, trashPath: path, deletedAt, title: noteStemOf(original) });
  }
  return kept;
}
