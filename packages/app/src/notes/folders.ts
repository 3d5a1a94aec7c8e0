/** Folders of the vault: the tree with counts, and creating, moving, renaming and deleting folders. */
import {
  baseNameOf,
  isServicePath,
  joinVaultPath,
  normalizeVaultPath,
  parentPathOf,
  type VaultStorage,
} from '../vault';
import type { NoteRecord } from '../model';
import { attachmentsIn } from './attachments/store-ops';
import { ATTACHMENTS_FOLDER, extensionOf, isSystemFolder, stripExtension } from './attachments/names';
import { TRASH_KEY } from './locks';
import { fileNameFromTitle, pathKey, uniqueNameAsync } from './naming';
import { renameTo } from './renames';
import type { NoteStore } from './store';
import { trashLocked } from './trash';
import type { FolderDeleteMode, FolderDeleteResult, FolderMoveResult, FolderNode, PathMove } from './types';

const MAX_NUMBER = 9999;
const ruCollator = new Intl.Collator('ru');

async function listOrEmpty(storage: VaultStorage, folder: string) {
  try {
    return await storage.list(normalizeVaultPath(folder));
  } catch {
    return [];
  }
}

/** Every folder below the folder, depth first, each before its own sub-folders. */
export async function listDirsRecursive(storage: VaultStorage, folder: string): Promise<string[]> {
  const out: string[] = [];
  for (const entry of await listOrEmpty(storage, folder)) {
    if (!entry.isDirectory || isServicePath(entry.path)) continue;
    const path = normalizeVaultPath(entry.path);
    out.push(path, ...(await listDirsRecursive(storage, path)));
  }
  return out;
}

/** Every file below the folder. */
export async function listFilesRecursive(storage: VaultStorage, folder: string): Promise<string[]> {
  const out: string[] = [];
  for (const entry of await listOrEmpty(storage, folder)) {
    if (isServicePath(entry.path)) continue;
    const path = normalizeVaultPath(entry.path);
    if (entry.isDirectory) out.push(...(await listFilesRecursive(storage, path)));
    else out.push(path);
  }
  return out;
}

function isInside(path: string, folder: string): boolean {
  return folder === '' || path.startsWith(`${folder}/`);
}

/** The folder tree with counts; `notes` are the store's notes when the caller holds them already. */
export async function folders(store: NoteStore, notes?: readonly NoteRecord[]): Promise<FolderNode[]> {
  const nodes = new Map<string, FolderNode>();
  const top: FolderNode[] = [];
  const make = (path: string): FolderNode => {
    const known = nodes.get(path);
    if (known !== undefined) return known;
    const parent = parentPathOf(path);
    const parentNode = parent === '' ? null : make(parent);
    const node: FolderNode = { path, name: baseNameOf(path), children: [], count: 0 };
    (parentNode === null ? top : parentNode.children).push(node);
    nodes.set(path, node);
    return node;
  };
  for (const dir of await store.folderList.current(() => listDirsRecursive(store.storage, ''))) {
    if (!isInside(dir, ATTACHMENTS_FOLDER)) make(dir);
  }
  for (const node of nodes.values()) {
    if (!isSystemFolder(node.path)) continue;
    node.system = true;
    node.count = (await attachmentsIn(store.storage, node.path)).length;
  }
  // Run at every save in a large vault: the notes are counted per folder once, and the folders above
  // each take its count.
  for (const [folder, count] of store.folderList.directCounts(notes ?? store.notes())) {
    for (let end = folder.length; end > 0; end = folder.lastIndexOf('/', end - 1)) {
      const node = nodes.get(end === folder.length ? folder : folder.slice(0, end));
      if (node !== undefined) node.count += count;
    }
  }
  return top.sort((a, b) => ruCollator.compare(a.name, b.name));
}

/** The path, else the path with " 2", " 3", … up to " 9999" while something is there (the last one regardless). */
async function freeFolderPath(storage: VaultStorage, parent: string, name: string): Promise<string> {
  let candidate = joinVaultPath(parent, name);
  for (let n = 2; n <= MAX_NUMBER && (await storage.stat(candidate)) !== null; n++) {
    candidate = joinVaultPath(parent, `${name} ${n}`);
  }
  return candidate;
}

export async function createFolder(store: NoteStore, parent: string, name: string): Promise<string> {
  const path = await freeFolderPath(store.storage, normalizeVaultPath(parent), fileNameFromTitle(name));
  await store.storage.mkdir(path);
  store.emit([path]);
  return path;
}

export function renameFolder(store: NoteStore, path: string, name: string): Promise<FolderMoveResult> {
  const normal = normalizeVaultPath(path);
  return relocateFolder(store, normal, parentPathOf(normal), fileNameFromTitle(name));
}

export async function moveFolder(store: NoteStore, path: string, parent: string): Promise<FolderMoveResult> {
  const normal = normalizeVaultPath(path);
  const target = normalizeVaultPath(parent);
  if (target === normal || isInside(target, normal)) return { to: normal, updatedLinks: 0, moved: [] };
  return relocateFolder(store, normal, target, baseNameOf(normal));
}

/** Removes the folders below the folder, deepest first, then the folder, each only when it is empty. */
async function removeEmptyFolders(storage: VaultStorage, folder: string): Promise<void> {
  const dirs = (await listDirsRecursive(storage, folder)).sort((a, b) => b.length - a.length);
  for (const dir of [...dirs, folder]) {
    try {
      if ((await storage.list(dir)).length === 0) await storage.remove(dir);
    } catch {
      // A folder that stays is harmless.
    }
  }
}

export async function relocateFolder(
  store: NoteStore,
  from: string,
  parent: string,
  name: string,
): Promise<FolderMoveResult> {
  const { storage } = store;
  const source = normalizeVaultPath(from);
  const newParent = normalizeVaultPath(parent);
  const first = joinVaultPath(newParent, name);
  // A folder cannot move into itself.
  if (first === source || isInside(newParent, source) || newParent === source) {
    return { to: source, updatedLinks: 0, moved: [] };
  }
  const to = await freeFolderPath(storage, newParent, name);
  await storage.mkdir(to);
  const map = (path: string) => to + path.slice(source.length);
  for (const dir of await listDirsRecursive(storage, source)) await storage.mkdir(map(dir));

  let updatedLinks = 0;
  const moved: PathMove[] = [];
  const notes = store
    .notes()
    .map((note) => normalizeVaultPath(note.path))
    .filter((path) => path === source || isInside(path, source));
  // Notes of the folder that link each other keep their relative links: each is written from where
  // the linking note goes.
  const placeAfter = (path: string) => (isInside(path, source) ? map(path) : path);
  for (const path of notes) {
    const result = await renameTo(store, path, map(path), placeAfter);
    updatedLinks += result.updatedLinks;
    moved.push({ from: path, to: result.to });
  }
  for (const path of await listFilesRecursive(storage, source)) {
    try {
      await storage.rename(path, map(path));
      moved.push({ from: path, to: map(path) });
    } catch {
      // It stays where it is, and so does its folder.
    }
  }
  await removeEmptyFolders(storage, source);
  store.emit([source, to]);
  return { to, updatedLinks, moved };
}

/**
 * Deletes a folder: its notes go to the trash or into the parent folder, and so
 * do its other files (attachments). Nothing is deleted for good; a file that
 * could not be moved keeps its folder.
 */
export async function deleteFolder(store: NoteStore, path: string, mode: FolderDeleteMode): Promise<FolderDeleteResult> {
  const { storage } = store;
  const folder = normalizeVaultPath(path);
  const parent = parentPathOf(folder);
  const result: FolderDeleteResult = { trashed: [], moved: [], removed: [], movedFiles: [] };
  if (folder === '') return result;
  const notes = store
    .notes()
    .map((note) => normalizeVaultPath(note.path))
    .filter((notePath) => isInside(notePath, folder));
  for (const notePath of notes) {
    if (mode === 'notes-to-parent') {
      const moved = await store.move(notePath, parent);
      result.moved.push({ from: notePath, to: moved.to });
    } else {
      await store.trash(notePath);
      result.trashed.push(notePath);
    }
  }
  for (const filePath of await listFilesRecursive(storage, folder)) {
    try {
      if (mode === 'notes-to-parent') {
        const base = baseNameOf(filePath);
        const target = await uniqueNameAsync(parent, stripExtension(base), extensionOf(base), (c) => store.isTaken(c));
        await store.locks.run([pathKey(filePath), pathKey(target)], () => storage.rename(filePath, target));
        result.movedFiles.push({ from: filePath, to: target });
      } else {
        await store.locks.run([pathKey(filePath), TRASH_KEY], () => trashLocked(store, filePath));
      }
      result.removed.push(filePath);
    } catch {
      // It stays where it is, and so does its folder.
    }
  }
  await removeEmptyFolders(storage, folder);
  store.emit([folder]);
  return result;
}
