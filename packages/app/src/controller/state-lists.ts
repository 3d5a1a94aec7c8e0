/**
 * The lists a refresh copies into the state, kept as the very values the state holds when nothing in
 * them changed: a save changes one note, and the sidebar's folders, tags and trash, derived from these
 * by identity, are then not built again.
 */
import type { FolderNode, TrashEntry } from '../notes';
import type { TagCount } from '../search';

export function sameFolders(a: readonly FolderNode[], b: readonly FolderNode[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let at = 0; at < a.length; at++) {
    const x = a[at];
    const y = b[at];
    if (x.path !== y.path || x.name !== y.name || x.count !== y.count || x.system !== y.system) return false;
    if (!sameFolders(x.children, y.children)) return false;
  }
  return true;
}

export function sameTags(a: readonly TagCount[], b: readonly TagCount[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let at = 0; at < a.length; at++) if (a[at].tag !== b[at].tag || a[at].count !== b[at].count) return false;
  return true;
}

export function sameTrash(a: readonly TrashEntry[], b: readonly TrashEntry[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let at = 0; at < a.length; at++) {
    const x = a[at];
    const y = b[at];
    if (x.id !== y.id || x.originalPath !== y.originalPath || x.trashPath !== y.trashPath || x.deletedAt !== y.deletedAt || x.title !== y.title) {
      return false;
    }
  }
  return true;
}

/** The same own fields with the same values (`Object.is`): a record rebuilt with nothing new in it. */
export function sameRecord<T extends object>(a: T, b: T): boolean {
  if (a === b) return true;
  const keys = Object.keys(a) as (keyof T)[];
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => Object.prototype.hasOwnProperty.call(b, key) && Object.is(a[key], b[key]));
}

/** `next` unless the state's `current` holds the same. */
export function kept<T>(current: T, next: T, same: (a: T, b: T) => boolean): T {
  return same(current, next) ? current : next;
}
