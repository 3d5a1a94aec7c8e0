/** Markdown folders and archives (other vaults, plain folders) as an import bundle. */
import { decodeImportText, admittedPath, asNotePath, emptyImportBundle, FolderCount, isImportableNote, isSkippedImportPath, type ImportBundle } from './bundle';
import type { ChosenFiles } from './archives';

export interface ImportFilesOptions {
  /** Removes one common first folder (a picked folder's own name); default true. */
  stripRoot?: boolean;
}

/** The first folder every path starts with, with its "/", or "" when there is none. */
function commonRoot(paths: readonly string[]): string {
  const first = paths[0];
  if (first === undefined) return '';
  const slash = first.indexOf('/');
  if (slash < 0) return '';
  const root = first.slice(0, slash + 1);
  return paths.every((path) => path.startsWith(root)) ? root : '';
}

export function importFiles(files: ChosenFiles, options: ImportFilesOptions = {}): ImportBundle {
  const bundle = emptyImportBundle();
  const kept = [...files].filter(([path]) => !isSkippedImportPath(path));
  const root = options.stripRoot === false ? '' : commonRoot(kept.map(([path]) => path));
  const folders = new FolderCount();
  for (const [raw, bytes] of kept) {
    const path = admittedPath(raw.slice(root.length));
    if (path === null) continue;
    folders.add(path);
    if (isImportableNote(path)) bundle.notes.push({ relativePath: asNotePath(path), body: decodeImportText(bytes) });
    else bundle.assets.push({ relativePath: path, data: bytes });
  }
  bundle.folders = folders.size;
  return bundle;
}
