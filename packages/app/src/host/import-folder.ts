/**
 * A folder picked for an import, read through the host. The web view does not honour a page's
 * directory input, so the host shows its own folder dialog; the folder picked there becomes readable
 * to the file-system facility (read only, that folder alone) until the next pick. The folder's tree
 * comes in one request (`read_tree`) and its files in batches (`read_files`), never a request per file.
 * A folder or entry below it that cannot be read (a `lost+found`, a folder without read permission)
 * does not fail the tree: the host lists it with its reason, and the rest is read.
 */
import { invoke } from './bridge';
import { READ_FILES_PATHS, readBatch } from './batch-read';
import { mapBounded } from '../vault';

export const OPEN_IMPORT_FOLDER = 'plugin:dialog|open_import_folder';
const READ_TREE = 'plugin:fs|read_tree';

interface TreeEntry {
  path: string;
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  /** Set for an entry that could not be read: the host's text. */
  unreadable?: string;
}

/** A file below the picked folder: its "/"-joined path relative to the folder, and its size. */
export interface HostFolderFile {
  path: string;
  size: number;
}

/** A folder (or an entry of unknown kind) below the picked folder that could not be read. */
export interface HostFolderUnreadable {
  path: string;
  folder: boolean;
  /** The system's reason, without the entry's path. */
  reason: string;
}

/** The folder the user picked for an import. */
export interface HostFolder {
  /** The folder's own name, its last segment. */
  name: string;
  /** Every regular file below it, in the host's order (links are left out, never followed). */
  files: readonly HostFolderFile[];
  /** What could not be read below it; nothing below such a folder is listed. */
  unreadable: readonly HostFolderUnreadable[];
  /** The files' bytes, read in batches, in the order asked; a file that could not be read is the host's reason. */
  read(paths: readonly string[]): Promise<(Uint8Array | { error: string })[]>;
}

/** The host's failure text without the absolute path it starts with: the import names each file by its path below the folder. */
const reasonOf = (text: string, absolute: string) => (text.startsWith(`${absolute}: `) ? text.slice(absolute.length + 2) : text);

const isTreeEntry = (value: unknown): value is TreeEntry =>
  typeof value === 'object' && value !== null && typeof (value as TreeEntry).path === 'string';

/**
 * Shows the host's folder dialog; null when the user cancelled. A folder the host refuses (a system
 * folder, the home folder itself, one that holds it) rejects with the host's own reason.
 */
export async function pickImportFolder(title: string): Promise<HostFolder | null> {
  const root = await invoke<unknown>(OPEN_IMPORT_FOLDER, { title });
  if (typeof root !== 'string' || root === '') return null;
  const tree = await invoke<unknown>(READ_TREE, { path: root, listUnreadable: true });
  const base = root.endsWith('/') ? root.slice(0, -1) : root;
  const files: HostFolderFile[] = [];
  const unreadable: HostFolderUnreadable[] = [];
  for (const entry of (Array.isArray(tree) ? tree : []).filter(isTreeEntry)) {
    if (typeof entry.unreadable === 'string') {
      unreadable.push({ path: entry.path, folder: entry.isDirectory === true, reason: reasonOf(entry.unreadable, `${base}/${entry.path}`) });
    } else if (entry.isFile && !entry.isSymlink) files.push({ path: entry.path, size: typeof entry.size === 'number' ? entry.size : 0 });
  }
  const name = base.slice(base.lastIndexOf('/') + 1) || base;
  return {
    name,
    files,
    unreadable,
    async read(paths) {
      const chunks: string[][] = [];
      for (let at = 0; at < paths.length; at += READ_FILES_PATHS) chunks.push(paths.slice(at, at + READ_FILES_PATHS).map((path) => `${base}/${path}`));
      const entries = (await mapBounded(chunks, (chunk) => readBatch(chunk))).flat();
      return entries.map((entry, at) => (entry.ok ? entry.bytes : { error: reasonOf(entry.error, `${base}/${paths[at]}`) }));
    },
  };
}
