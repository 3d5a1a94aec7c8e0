/** The trash: notes (and the files of a deleted folder) moved aside, restorable for 30 days. */
import {
  TRASH_FOLDER,
  TRASH_INDEX_PATH,
  baseNameOf,
  isNotePath,
  noteStemOf,
  normalizeVaultPath,
  parentPathOf,
  randomHexId,
  trashPathFor,
  writeJson,
} from '../vault';
import { extensionOf, stripExtension } from './attachments/names';
import { TRASH_KEY } from './locks';
import { MAX_NAME_BYTES, fittedFileName, noteExtensionOf, pathKey, uniqueNameAsync } from './naming';
import type { NoteStore } from './store';
import type { TrashEntry, UndoRecord } from './types';

/** Entries older than this are removed by an expiry run. */
export const TRASH_RETENTION_MS = 2_592_000_000;

export function listTrash(store: NoteStore): TrashEntry[] {
  return [...store.trashEntries].sort((a, b) => b.deletedAt - a.deletedAt);
}

export function trash(store: NoteStore, path: string): Promise<UndoRecord> {
  const normal = normalizeVaultPath(path);
  return store.locks.run([pathKey(normal), TRASH_KEY], async () => {
    const entry = await trashLocked(store, normal);
    return {
      message: store.strings.errors.noteTrashed,
      actionLabel: store.strings.actions.undo,
      onAction: () => restore(store, entry.id),
    };
  });
}

/**
 * Moves a file to the trash with its path's lock and the trash lock held. The
 * index names the entry before the file moves: a crash in between leaves the
 * file where it was (the entry without its file is dropped at the next open).
 */
export async function trashLocked(store: NoteStore, path: string): Promise<TrashEntry> {
  const { storage } = store;
  const note = isNotePath(path) ? await store.read(path) : null;
  const id = randomHexId();
  const entry: TrashEntry = {
    id,
    originalPath: path,
    trashPath: trashPathFor(id, trashedFileName(id, path)),
    deletedAt: store.now(),
    title: note?.title ?? noteStemOf(path),
  };
  await storage.mkdir(TRASH_FOLDER);
  await writeJson(storage, TRASH_INDEX_PATH, [...store.trashEntries, entry]);
  try {
    await storage.rename(path, entry.trashPath);
  } catch (error) {
    try {
      await writeJson(storage, TRASH_INDEX_PATH, store.trashEntries);
    } catch {
      // The entry names no file; the next open drops it.
    }
    throw error;
  }
  store.trashEntries.push(entry);
  const record = store.index.byPathLookup(path);
  if (record !== undefined) store.index.remove(record.id);
  store.mtimes.delete(path);
  store.pendingRenames.delete(path);
  store.markChanged();
  store.emit([path]);
  return entry;
}

/**
 * The file's own name after the entry's id in the trash, cut where the two would pass the file name
 * limit (a note named after a long title): the entry keeps the whole original path for the restore.
 */
function trashedFileName(id: string, path: string): string {
  const room = MAX_NAME_BYTES - `${id}__`.length;
  const { stem, extension } = restoreName(path);
  const base = baseNameOf(path);
  return new TextEncoder().encode(base).length <= room ? base : fittedFileName(stem, extension, room);
}

/** The name a trashed file comes back under: its stem and extension (a note keeps ".md" or ".md.enc"). */
function restoreName(original: string): { stem: string; extension: string } {
  if (isNotePath(original)) return { stem: noteStemOf(original), extension: noteExtensionOf(original) };
  const base = baseNameOf(original);
  return { stem: stripExtension(base), extension: extensionOf(base) };
}

export async function restore(store: NoteStore, id: string): Promise<string | null> {
  for (;;) {
    const entry = store.trashEntries.find((candidate) => candidate.id === id);
    if (entry === undefined) return null;
    const original = normalizeVaultPath(entry.originalPath);
    const { stem, extension } = restoreName(original);
    // A note that took the old name meanwhile is never replaced.
    const target = await uniqueNameAsync(parentPathOf(original), stem, extension, (c) => store.isTaken(c));
    const outcome = await store.locks.run([TRASH_KEY, pathKey(target)], async () => {
      const current = store.trashEntries.find((candidate) => candidate.id === id);
      if (current === undefined) return { path: null };
      if (await store.isTaken(target)) return null;
      const parent = parentPathOf(target);
      if (parent !== '') await store.storage.mkdir(parent);
      await store.storage.rename(current.trashPath, target);
      store.trashEntries = store.trashEntries.filter((candidate) => candidate !== current);
      const record = await store.read(target);
      if (record !== null) store.index.update(record);
      store.markChanged();
      try {
        await writeJson(store.storage, TRASH_INDEX_PATH, store.trashEntries);
      } finally {
        store.emit([target]);
      }
      return { path: target };
    });
    if (outcome !== null) return outcome.path;
  }
}

export function purgeTrash(store: NoteStore, all: boolean): Promise<number> {
  return store.locks.run([TRASH_KEY], async () => {
    const cutoff = store.now() - TRASH_RETENTION_MS;
    const purged = store.trashEntries.filter((entry) => all || entry.deletedAt < cutoff);
    for (const entry of purged) {
      try {
        await store.storage.remove(entry.trashPath);
      } catch {
        // A file left behind comes back as an entry at the next open.
      }
    }
    const gone = new Set(purged);
    store.trashEntries = store.trashEntries.filter((entry) => !gone.has(entry));
    await writeJson(store.storage, TRASH_INDEX_PATH, store.trashEntries);
    return purged.length;
  });
}
