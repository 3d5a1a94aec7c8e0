/** The library's trees and drag-and-drop rules, apart from the components that show them. */
import type { NoteRecord } from '../../model';
import type { FolderNode } from '../../notes';
import { LIST_CHANGE_LIMIT, listChanges } from '../../notes/list-changes';
import type { TagCount } from '../../search';

export const NOTE_DRAG = 'application/x-pernoka-note';
export const FOLDER_DRAG = 'application/x-pernoka-folder';
export const FILES_DRAG = 'Files';

export interface TagTreeItem {
  id: string;
  segment: string;
  count: number;
  children: TagTreeItem[];
}

/** One node per tag path segment, children in order of first appearance, each counting every tag at or below it. */
export function tagTree(tags: readonly TagCount[]): TagTreeItem[] {
  const roots: TagTreeItem[] = [];
  const byId = new Map<string, TagTreeItem>();
  for (const { tag, count } of tags) {
    const segments = tag.split('/').filter((segment) => segment !== '');
    let level = roots;
    let id = '';
    for (const segment of segments) {
      id = id === '' ? segment : `${id}/${segment}`;
      let item = byId.get(id);
      if (!item) {
        item = { id, segment, count: 0, children: [] };
        byId.set(id, item);
        level.push(item);
      }
      item.count += count;
      level = item.children;
    }
  }
  return roots;
}

/** The part of a path before its last "/", or the empty path at the root. */
export function parentOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash);
}

/** Whether a dragged folder may land on a target ("" for the root). */
export function canDropFolder(folder: string, target: string): boolean {
  if (folder === '') return false;
  if (target === folder || target.startsWith(`${folder}/`)) return false;
  return target !== parentOf(folder);
}

export type DropKind = 'note' | 'folder' | 'files' | null;

export function dropKindOf(types: readonly string[], dragged: string | null, target: string): DropKind {
  if (types.includes(NOTE_DRAG)) return 'note';
  if (types.includes(FOLDER_DRAG)) return dragged !== null && canDropFolder(dragged, target) ? 'folder' : null;
  if (types.includes(FILES_DRAG)) return 'files';
  return null;
}

/** The folders the tree shows: the system folders only when they are to be shown. */
export function shownFolders(folders: readonly FolderNode[], systemShown: boolean): FolderNode[] {
  return systemShown ? [...folders] : folders.filter((folder) => !folder.system);
}

/** Notes (archived ones too) at any depth inside a folder. */
export function notesInside(paths: readonly string[], folder: string): number {
  return paths.filter((path) => path.startsWith(`${folder}/`)).length;
}

/** A top-level system folder: no menu, no drops, no drag. Folders inside one are ordinary. */
export function isTopSystemFolder(folders: readonly FolderNode[], path: string): boolean {
  return folders.some((folder) => folder.system === true && folder.path === path);
}

export interface ScopeCountValues {
  /** Notes that are not archived ("all notes"). */
  unarchivedCount: number;
  /** Pinned notes that are not archived. */
  pinnedCount: number;
}

/**
 * The counts of the library's scopes, kept from one list of notes to the next: after a save only the
 * records that came and went are counted again.
 */
export class ScopeCounts {
  private last: (ScopeCountValues & { notes: readonly NoteRecord[] }) | null = null;

  of(notes: readonly NoteRecord[]): ScopeCountValues {
    const last = this.last;
    if (last !== null && last.notes === notes) return last;
    const changes = last === null ? null : listChanges(last.notes, notes, LIST_CHANGE_LIMIT);
    let unarchivedCount = 0;
    let pinnedCount = 0;
    const count = (note: NoteRecord, by: number) => {
      if (note.archived) return;
      unarchivedCount += by;
      if (note.pinned) pinnedCount += by;
    };
    if (last !== null && changes !== null) {
      unarchivedCount = last.unarchivedCount;
      pinnedCount = last.pinnedCount;
      for (const note of changes.removed) count(note, -1);
      for (const note of changes.added) count(note, 1);
    } else {
      for (const note of notes) count(note, 1);
    }
    this.last = { notes, unarchivedCount, pinnedCount };
    return this.last;
  }
}
