/**
 * The lists a refresh copies into the state, kept as the very values the state holds when nothing in
 * them changed: a save changes one note, and the sidebar's folders, tags and trash, derived from these
 * by identity, are then not built again.
 */
import type { NoteRecord } from '../model';
import type { FolderNode, TrashEntry } from '../notes';
import type { TagCount } from '../search';
import { ATTACHMENTS_FOLDER, normalizeVaultPath, parentPathOf } from '../vault';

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

/** The folder that holds the note directly ("" at the root); null for an archived note, which no folder counts. */
function countedFolderOf(note: NoteRecord): string | null {
  if (note.archived) return null;
  return parentPathOf(normalizeVaultPath(note.path));
}

/**
 * The folder tree with the notes that went and came counted again: a note that is not archived counts
 * for its folder and every folder above it. Nodes whose count stays keep their identity. Null when a
 * note lies in a folder the tree does not hold (a folder new since the tree was found: it is found
 * again); notes of the attachment folders' own subfolders are counted by no node.
 */
export function recountedFolders(tree: FolderNode[], removed: readonly NoteRecord[], added: readonly NoteRecord[]): FolderNode[] | null {
  const direct = new Map<string, number>();
  const tally = (note: NoteRecord, by: number) => {
    const folder = countedFolderOf(note);
    if (folder !== null && folder !== '') direct.set(folder, (direct.get(folder) ?? 0) + by);
  };
  for (const note of removed) tally(note, -1);
  for (const note of added) tally(note, 1);
  const known = new Set<string>();
  const walk = (nodes: readonly FolderNode[]) => {
    for (const node of nodes) {
      known.add(node.path);
      walk(node.children);
    }
  };
  const deltas = new Map<string, number>();
  for (const [folder, by] of direct) {
    if (by === 0) continue;
    if (known.size === 0) walk(tree);
    if (!known.has(folder) && folder !== ATTACHMENTS_FOLDER && !folder.startsWith(`${ATTACHMENTS_FOLDER}/`)) return null;
    for (let end = folder.length; end > 0; end = folder.lastIndexOf('/', end - 1)) {
      const path = end === folder.length ? folder : folder.slice(0, end);
      deltas.set(path, (deltas.get(path) ?? 0) + by);
    }
  }
  if (deltas.size === 0) return tree;
  const counted = (nodes: FolderNode[]): FolderNode[] => {
    let changed = false;
    const out = nodes.map((node) => {
      const children = counted(node.children);
      const by = deltas.get(node.path) ?? 0;
      if (children === node.children && by === 0) return node;
      changed = true;
      return { ...node, children, count: node.count + by };
    });
    return changed ? out : nodes;
  };
  return counted(tree);
}

/** The notes list a refresh put into the state, with its records by path for the next step. */
export interface ListedNotes {
  notes: readonly NoteRecord[];
  /** Built at the first step and carried from step to step; the wiring's own. */
  byPath: Map<string, NoteRecord> | null;
}

/** At most this many paths in one change are taken one by one; more, and the lists are found again. */
const STEP_PATHS = 4;

export interface SteppedNotes {
  notes: NoteRecord[];
  removed: NoteRecord[];
  added: NoteRecord[];
  listed: ListedNotes;
}

/**
 * The state's notes after the store changed the notes of `paths` (the store's own report of a save, a
 * pin, a move): the records of those paths taken out and the index's record of each put at the end,
 * where the index puts a note it updated, so the list is the one the index would hand out. Null where
 * only the whole list says what changed: another kind of path, more than one record coming, a record
 * that comes under an id another listed note holds (the index then gave that note a new id or dropped
 * it), or a count that differs from the index's.
 */
export function steppedNotes(
  listed: ListedNotes,
  paths: ReadonlySet<string>,
  lookup: (path: string) => NoteRecord | undefined,
  indexSize: number,
  isNote: (path: string) => boolean,
): SteppedNotes | null {
  if (paths.size === 0 || paths.size > STEP_PATHS) return null;
  let byPath = listed.byPath;
  if (byPath === null) {
    byPath = new Map();
    for (const note of listed.notes) byPath.set(note.path, note);
    if (byPath.size !== listed.notes.length) return null;
  }
  const removed: NoteRecord[] = [];
  const added: NoteRecord[] = [];
  for (const path of paths) {
    if (!isNote(path)) return null;
    const before = byPath.get(path);
    const after = lookup(path);
    if (before === after) continue;
    if (before !== undefined) removed.push(before);
    if (after !== undefined) added.push(after);
  }
  if (added.length > 1) return null;
  // A note coming under an id another listed note holds: the index took it from that note, unseen here.
  // A note that keeps its id (a save, a pin) held it alone already.
  if (added.length === 1 && !removed.some((note) => note.id === added[0].id)) {
    const id = added[0].id;
    if (listed.notes.some((note) => note.id === id && !removed.includes(note))) return null;
  }
  let notes: NoteRecord[];
  if (removed.length === 1) {
    const at = listed.notes.indexOf(removed[0]);
    if (at < 0) return null;
    notes = listed.notes.slice(0, at).concat(listed.notes.slice(at + 1));
  } else {
    const gone = new Set(removed);
    notes = listed.notes.filter((note) => !gone.has(note));
  }
  if (added.length === 1) notes.push(added[0]);
  if (notes.length !== indexSize || notes.length !== listed.notes.length - removed.length + added.length) return null;
  for (const note of removed) byPath.delete(note.path);
  for (const note of added) byPath.set(note.path, note);
  // The map moves on with the list; the list it was built for is left behind.
  listed.byPath = null;
  return { notes, removed, added, listed: { notes, byPath } };
}
