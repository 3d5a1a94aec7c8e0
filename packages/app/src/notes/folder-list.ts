/**
 * The vault's folders (outside the service folder) as one walk found them, kept while the store's own
 * changes leave them as they are, so that a save does not walk the vault again: a note written in a
 * folder already listed keeps the list; a note in a new folder, any change of folders or other files,
 * or a rescan sends the next call back to the disk.
 */
import { ancestorPaths, isNotePath, isServicePath, normalizeVaultPath, parentPathOf } from '../vault';

export class FolderList {
  private dirs: string[] | null = null;
  private known = new Set<string>();
  /** Raised by every `forget`: a walk that began before one is not kept. */
  private generation = 0;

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
