/**
 * The vault's folders (outside the service folder) as one walk found them, kept while the store's own
 * changes leave them as they are, so that a save does not walk the vault again: a note written in a
 * folder already listed keeps the list; a note in a new folder, any change of folders or other files,
 * or a rescan sends the next call back to the disk.
 */
import type { NoteRecord } from '../model';
import { ancestorPaths, isNotePath, isServicePath, normalizeVaultPath, parentPathOf } from '../vault';
import { LIST_CHANGE_LIMIT, listChanges } from './list-changes';

/** What `normalizeVaultPath` would change: a backslash, an empty, "." or ".." segment. */
const NOT_NORMAL = /\\|\/\/|^\/|\/$|(^|\/)\.\.?(\/|$)/;

/** The folder that holds the note directly, "" at the root; null for an archived note, which no folder counts. */
function countedFolderOf(note: NoteRecord): string | null {
  if (note.archived) return null;
  const path = NOT_NORMAL.test(note.path) ? normalizeVaultPath(note.path) : note.path;
  const slash = path.lastIndexOf('/');
  return slash > 0 ? path.slice(0, slash) : '';
}

function tally(counts: Map<string, number>, note: NoteRecord, by: number): void {
  const folder = countedFolderOf(note);
  if (folder === null) return;
  const count = (counts.get(folder) ?? 0) + by;
  if (count === 0) counts.delete(folder);
  else counts.set(folder, count);
}

export class FolderList {
  private dirs: string[] | null = null;
  private known = new Set<string>();
  /** Raised by every `forget`: a walk that began before one is not kept. */
  private generation = 0;
  /** The notes last counted and their counts per folder. */
  private counted: { notes: readonly NoteRecord[]; direct: Map<string, number> } | null = null;

  /**
   * The notes that are not archived, per folder that holds them directly ("" for the root). After a
   * save only the records that came and went are counted again.
   */
  directCounts(notes: readonly NoteRecord[]): ReadonlyMap<string, number> {
    const last = this.counted;
    if (last !== null && last.notes === notes) return last.direct;
    const changes = last === null ? null : listChanges(last.notes, notes, LIST_CHANGE_LIMIT);
    let direct: Map<string, number>;
    if (last !== null && changes !== null) {
      direct = new Map(last.direct);
      for (const note of changes.removed) tally(direct, note, -1);
      for (const note of changes.added) tally(direct, note, 1);
    } else {
      direct = new Map();
      for (const note of notes) tally(direct, note, 1);
    }
    this.counted = { notes, direct };
    return direct;
  }

  /** The folders, walked again only when they may have changed. */
  async current(walk: () => Promise<string[]>): Promise<string[]> {
    if (this.dirs !== null) return this.dirs;
    const before = this.generation;
    const dirs = await walk();
    // A change while walking may be missing from what the walk saw.
    if (before === this.generation) {
      this.dirs = dirs;
      this.known = new Set(dirs);
    }
    return dirs;
  }

  forget(): void {
    this.generation++;
    this.dirs = null;
  }

  /** The store changed these paths. */
  changed(paths: readonly string[]): void {
    if (this.dirs === null) return;
    for (const raw of paths) {
      const path = normalizeVaultPath(raw);
      if (isServicePath(path)) continue;
      if (!isNotePath(path) || this.known.has(path)) {
        this.forget();
        return;
      }
      this.added(parentPathOf(path));
    }
  }

  /** The folder (with its ancestors) exists now: a folder not listed yet sends the next call to the disk. */
  added(folder: string): void {
    if (this.dirs === null) return;
    const normal = normalizeVaultPath(folder);
    if (normal === '' || isServicePath(normal)) return;
    if (ancestorPaths(normal).some((path) => !this.known.has(path))) this.forget();
  }
}
