/**
 * Bringing the store in step with the disk without reading every note: the note paths with their
 * times, read in one listing, are compared with the times the store knows; only notes whose time
 * changed (or that are new) are read, in batches, and notes gone from the disk leave the index. The
 * outcome is the one a full rebuild over the same files gives, service metadata included: notes read
 * again go back in path order, so of two files with one front matter id the first keeps it, and the
 * unchanged notes that lost such an id (or that carry the untitled text of a locale) are derived again
 * from the text the index holds.
 */
import type { NoteRecord } from '../model';
import { quickFrontmatterId, splitFrontmatter } from '../model';
import type { IndexInput } from '../search';
import { bodyHead } from '../search/packed-body';
import { isEncryptedNotePath, mapBounded, normalizeVaultPath, readFiles, utf8Decode } from '../vault';
import { encryptedNoteRecord } from './record';
import type { NoteStore } from './store';

/** Every note path of the vault (code-unit order) with its file's time, or null when it has no stat. */
export type DiskTimes = Map<string, number | null>;

/** The note paths and their times; null when part of the vault could not be listed. */
export async function diskTimes(store: NoteStore): Promise<DiskTimes | null> {
  store.accessFailed = false;
  const paths = await store.notePaths();
  if (store.accessFailed) return null;
  const stats = await mapBounded(paths, (path) => store.storage.stat(path));
  return new Map(paths.map((path, at) => [path, stats[at]?.mtime ?? null]));
}

/** Whether the snapshot's times are exactly the disk's. */
export function timesMatch(disk: DiskTimes, mtimes: Record<string, unknown>): boolean {
  if (Object.keys(mtimes).length !== disk.size) return false;
  for (const [path, mtime] of disk) if (mtime === null || mtimes[path] !== mtime) return false;
  return true;
}

export interface ReadNote {
  record: NoteRecord;
  input?: IndexInput;
}

/** A note file as read: its time, and its text unless it is an encrypted container (never opened). */
export interface NoteFile {
  path: string;
  mtime: number;
  text: string | null;
}

/**
 * Reads notes as a rebuild does: each file's time is recorded, plain notes are read in batches. A
 * note without a time, or a plain one without bytes, answers null.
 */
export async function readNoteFiles(
  store: NoteStore,
  paths: readonly string[],
  times: (path: string) => Promise<number | null>,
): Promise<(NoteFile | null)[]> {
  return readNoteFilesAt(store, paths, await mapBounded(paths, times));
}

/** `readNoteFiles` with the times known: the read is on its way when this returns. */
function readNoteFilesAt(store: NoteStore, paths: readonly string[], mtimes: readonly (number | null)[]): Promise<(NoteFile | null)[]> {
  const plain = paths.filter((path, at) => mtimes[at] !== null && !isEncryptedNotePath(path));
  return readFiles(store.storage, plain).then((bytes) => {
    const bytesOf = new Map(plain.map((path, at) => [path, bytes[at]]));
    return paths.map((path, at) => {
      const mtime = mtimes[at];
      if (mtime === null) return null;
      store.noteSeen(path, mtime);
      if (isEncryptedNotePath(path)) return { path, mtime, text: null };
      const data = bytesOf.get(path);
      return data === null || data === undefined ? null : { path, mtime, text: utf8Decode(data) };
    });
  });
}

/** The note's record (and index input) from what was read; `held` stands in for the index during a rebuild. */
export function noteOf(store: NoteStore, file: NoteFile, held?: Map<string, string>): ReadNote {
  if (file.text === null) return { record: encryptedNoteRecord(file.path, store.serviceMeta(file.path, file.mtime)) };
  return store.entryFromText(file.path, file.text, file.mtime, held);
}

/** Characters of a record's body enough for the front matter of nearly every note. */
const HEAD_CHARS = 2048;

/**
 * The front matter id of a record's body, read from its first characters where they tell it (a body
 * kept packed is put together only that far), else from the whole body.
 */
function frontmatterIdOf(note: NoteRecord): string | undefined {
  const quick = quickFrontmatterId(bodyHead(note, HEAD_CHARS));
  return quick !== null ? quick : frontmatterId(note.body ?? '');
}

/** The front matter id of a note's text, when it has one. */
function frontmatterId(text: string): string | undefined {
  const quick = quickFrontmatterId(text);
  return quick !== null ? quick : splitFrontmatter(text).frontmatter?.getString('id');
}

/** Unchanged notes whose record a rebuild could make otherwise: a lost front matter id, an untitled title. */
function toDeriveAgain(notes: readonly NoteRecord[], unchanged: (path: string) => boolean): NoteRecord[] {
  const out: NoteRecord[] = [];
  for (const note of notes) {
    if (note.encrypted || !unchanged(normalizeVaultPath(note.path))) continue;
    if (note.untitled === true) out.push(note);
    else {
      const id = frontmatterIdOf(note);
      if (id !== undefined && id !== note.id) out.push(note);
    }
  }
  return out;
}

/**
 * Brings the index, the times and the service metadata in step with the disk; answers whether
 * anything changed. The index must hold the notes the times describe (a snapshot just loaded, or
 * the store's own state).
 */
export async function catchUp(store: NoteStore, disk: DiskTimes): Promise<boolean> {
  const changed: string[] = [];
  for (const [path, mtime] of disk) if (mtime === null || store.mtimes.get(path) !== mtime) changed.push(path);
  const notes = store.index.all;
  const gone = notes.filter((note) => !disk.has(normalizeVaultPath(note.path)));
  const staleTimes = [...store.mtimes.keys()].filter((path) => !disk.has(path));
  if (changed.length === 0 && gone.length === 0 && staleTimes.length === 0) return false;
  // The changed notes travel while the index is brought to where they go in.
  const reading = readNoteFilesAt(store, changed, changed.map((path) => disk.get(path) ?? null));
  const changedSet = new Set(changed);
  const derive = toDeriveAgain(notes, (path) => disk.has(path) && !changedSet.has(path));

  const derived = new Map(derive.map((note) => [normalizeVaultPath(note.path), note.body ?? '']));
  for (const note of [...gone, ...derive]) store.index.remove(note.id);
  for (const path of changed) {
    const old = store.index.byPathLookup(path);
    if (old !== undefined) store.index.remove(old.id);
  }
  for (const path of staleTimes) store.mtimes.delete(path);
  const trashed = new Set(store.trashEntries.map((entry) => normalizeVaultPath(entry.originalPath)));
  for (const path of [...store.meta.keys()]) if (!disk.has(path) && !trashed.has(path)) store.meta.delete(path);

  const read = await reading;
  const files = new Map(changed.map((path, at) => [path, read[at]]));
  // Built in path order against the index as it stands: of two notes with one id the first keeps it.
  for (const path of [...changed, ...derived.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))) {
    const file = files.has(path) ? files.get(path)! : { path, mtime: store.mtimes.get(path) ?? 0, text: derived.get(path)! };
    if (file === null) {
      store.accessFailed = true;
      continue;
    }
    const note = noteOf(store, file);
    store.index.update(note.record, note.input);
  }
  return true;
}
