/**
 * The folder tree of the library: expansion, scope, creating, renaming, moving and deleting
 * folders, and the sort mode of each folder's list.
 */
import type { FolderDeleteMode, FolderMoveResult } from '../notes';
import { LIST_ROUTE, prefKeys, type LibraryScope, type SortMode } from '../state';
import { normalizeVaultPath } from '../vault';
import type { AppController } from './controller';
import { mapWriteError } from './write-errors';

/** What the folder operations use of the controller. */
export type FolderContext = Pick<
  AppController,
  | 'getState'
  | 'patch'
  | 'vault'
  | 'writes'
  | 'refresh'
  | 'openFolder'
  | 'navigate'
  | 'noteMoved'
  | 'scheduleDelete'
  | 'toast'
  | 'persistPref'
  | 'strings'
  | 'errorTexts'
>;

const DEFAULT_SORT: SortMode = 'updated';

/** The path itself or anything below it. */
function within(path: string, folder: string): boolean {
  return path === folder || path.startsWith(`${folder}/`);
}

/** The path moved along with its folder; a path outside the folder stays as it is. */
function relocated(path: string, from: string, to: string): string {
  return within(path, from) ? to + path.slice(from.length) : path;
}

export function toggleFolderExpanded(c: FolderContext, path: string, expanded: boolean): void {
  const current = c.getState().expandedFolders;
  if (current.includes(path) === expanded) return;
  c.patch({ expandedFolders: expanded ? [...current, path] : current.filter((known) => known !== path) });
}

export function setScope(c: FolderContext, scope: LibraryScope): void {
  c.patch({ scope, folder: null, tag: null });
}

/** Shows the failure and brings the lists up to date with whatever did change. */
async function failed(c: FolderContext, text: string, error: unknown): Promise<null> {
  console.error('[pernoka] folder operation failed', error);
  const reason = mapWriteError(error, c.errorTexts);
  c.toast({ message: reason === c.errorTexts.storage.writeFailed ? text : `${text} · ${reason}` });
  await c.refresh().catch(() => undefined);
  return null;
}

function noVault(c: FolderContext): null {
  c.toast({ message: c.strings.errors.folderUnavailable });
  return null;
}

export async function createFolder(c: FolderContext, parent: string, name: string): Promise<string | null> {
  const store = c.vault;
  if (store === null) return noVault(c);
  let path: string;
  try {
    path = await c.writes.track(() => store.createFolder(parent, name));
  } catch (error) {
    return failed(c, c.strings.library.folderCreateFailed, error);
  }
  await c.refresh();
  c.openFolder(path);
  return path;
}

export function renameFolder(c: FolderContext, path: string, name: string): Promise<string | null> {
  return relocate(c, path, c.strings.library.folderRenameFailed, (store) => store.renameFolder(path, name));
}

export function moveFolder(c: FolderContext, path: string, parent: string): Promise<string | null> {
  return relocate(c, path, c.strings.library.folderMoveFailed, (store) => store.moveFolder(path, parent));
}

/**
 * Runs the relocation alone (saves issued meanwhile wait until the controller knows where the notes
 * went), then follows every moved file and the open note, the filter and the tree's expansion.
 */
async function relocate(
  c: FolderContext,
  path: string,
  failureText: string,
  work: (store: NonNullable<FolderContext['vault']>) => Promise<FolderMoveResult>,
): Promise<string | null> {
  const store = c.vault;
  if (store === null) return noVault(c);
  const from = normalizeVaultPath(path);
  let result: FolderMoveResult;
  try {
    result = await c.writes.exclusive(async () => {
      const done = await work(store);
      if (c.vault === store) for (const move of done.moved) c.noteMoved(move.from, move.to);
      return done;
    });
  } catch (error) {
    return failed(c, failureText, error);
  }
  const to = result.to;
  if (to !== from) afterFolderRelocated(c, from, to);
  await c.refresh();
  if (result.updatedLinks > 0) c.toast({ message: c.strings.errors.linksUpdated(result.updatedLinks) });
  return to;
}

function afterFolderRelocated(c: FolderContext, from: string, to: string): void {
  const route = c.getState().route;
  if (route.name === 'note' && route.id.startsWith(`${from}/`)) c.noteMoved(route.id, relocated(route.id, from, to));
  const state = c.getState();
  const changes: Parameters<FolderContext['patch']>[0] = {};
  if (state.folder !== null && within(state.folder, from)) changes.folder = relocated(state.folder, from, to);
  if (state.route.name === 'list' && state.route.folder !== undefined && within(state.route.folder, from)) {
    changes.route = { ...state.route, folder: relocated(state.route.folder, from, to) };
  }
  if (state.expandedFolders.some((folder) => within(folder, from))) {
    changes.expandedFolders = [...new Set(state.expandedFolders.map((folder) => relocated(folder, from, to)))];
  }
  if (Object.keys(changes).length > 0) c.patch(changes);
}

/**
 * Deletes a folder: its notes go to the trash or into the parent folder, its other files with them.
 * Answers the number of notes moved to the trash.
 */
export async function deleteFolder(c: FolderContext, path: string, mode: FolderDeleteMode = 'notes-to-trash'): Promise<number> {
  const store = c.vault;
  if (store === null) {
    noVault(c);
    return 0;
  }
  const folder = normalizeVaultPath(path);
  let trashed: string[];
  try {
    trashed = await c.writes.exclusive(async () => {
      const result = await store.deleteFolder(folder, mode);
      if (c.vault !== store) return result.trashed;
      for (const note of result.trashed) c.scheduleDelete(note);
      for (const move of result.moved) c.noteMoved(move.from, move.to);
      // A file that went into the parent folder is a move for sync too, not a removal.
      const movedFiles = new Map(result.movedFiles.map((move) => [move.from, move.to]));
      for (const file of result.removed) {
        const target = movedFiles.get(file);
        if (target !== undefined) c.noteMoved(file, target);
        else c.scheduleDelete(file);
      }
      return result.trashed;
    });
  } catch (error) {
    await failed(c, c.strings.library.folderDeleteFailed, error);
    return 0;
  }
  const state = c.getState();
  if (state.folder !== null && within(state.folder, folder)) c.openFolder(null);
  const route = c.getState().route;
  if (route.name === 'note' && route.id.startsWith(`${folder}/`)) c.navigate(LIST_ROUTE, { replace: true });
  const expanded = c.getState().expandedFolders;
  if (expanded.some((known) => within(known, folder))) {
    c.patch({ expandedFolders: expanded.filter((known) => !within(known, folder)) });
  }
  await c.refresh();
  if (mode === 'notes-to-trash' && trashed.length > 0) c.toast({ message: c.strings.library.folderTrashed(trashed.length) });
  return trashed.length;
}

export function sortModeFor(c: FolderContext, folder: string | null): SortMode {
  return c.getState().sortByFolder[folder ?? ''] ?? DEFAULT_SORT;
}

export function setSortMode(c: FolderContext, folder: string | null, mode: SortMode): void {
  const sortByFolder = { ...c.getState().sortByFolder, [folder ?? '']: mode };
  c.patch({ sortByFolder });
  c.persistPref(prefKeys.sort, sortByFolder);
}
