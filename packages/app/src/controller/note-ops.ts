/**
 * Reading, creating and saving notes, following their renames, and discarding new notes that were
 * left untouched.
 */
import type { NoteRecord } from '../model';
import { pathKey, type NoteStore, type RenameResult } from '../notes';
import { prefKeys } from '../state';
import { isEncryptedNotePath, normalizeVaultPath, noteStemOf, parentPathOf } from '../vault';
import { lengthBucket } from '../usage';
import { queueAhead } from './change-scheduling';
import { MAX_RENAME_STEPS } from './constants';
import type { AppController } from './controller';
import { noteWritten, openNoteAt, openNoteMoved, settleWithFile } from './open-note';
import { mapWriteError } from './write-errors';

export async function readNote(c: AppController, path: string): Promise<NoteRecord | null> {
  const store = c.vault;
  if (store === null) return null;
  const note = await store.read(path);
  if (note === null) return null;
  const unlocked = c.getState().unlocked[note.path];
  return note.encrypted && unlocked !== undefined ? { ...note, body: unlocked.body } : note;
}

/**
 * New notes opened under a free name before their file exists: the names not written yet, and where
 * a first save went when another file had taken the name meanwhile (a sync, an import).
 */
interface FreeNames {
  unwritten: Set<string>;
  moved: Map<string, string>;
}

const freeNamesByController = new WeakMap<AppController, FreeNames>();

function freeNamesOf(c: AppController): FreeNames {
  let names = freeNamesByController.get(c);
  if (names === undefined) {
    names = { unwritten: new Set(), moved: new Map() };
    freeNamesByController.set(c, names);
  }
  return names;
}

/** A note opened or left anew is no longer a free name waiting for its first save. */
export function forgetFreeName(c: AppController, path: string): void {
  const names = freeNamesOf(c);
  names.unwritten.delete(path);
  names.moved.delete(path);
}

export async function createNote(c: AppController, folder?: string, title?: string): Promise<string | null> {
  const store = c.vault;
  if (store === null) {
    c.toast({ message: c.strings.errors.folderUnavailable });
    return null;
  }
  const encryption = c.seams.encryption;
  if (c.settings.encryptNewNotes && encryption) {
    const path = await c.writes.track(() => encryption.createEncryptedNote(folder ?? '', title ?? ''));
    if (path !== null) {
      await c.refresh();
      c.scheduleSync(path);
      c.freshNotes.add(path);
      c.openNote(path);
      return path;
    }
  }
  if (!title) {
    // An empty note is only a free name until its first words are saved: one left untouched leaves no file.
    const path = await store.freePath(folder ?? '', '');
    handOutFreeName(c, store, path);
    c.freshNotes.add(path);
    c.openNote(path);
    freeNamesOf(c).unwritten.add(path);
    return path;
  }
  const options: { folder?: string; title?: string } = { title };
  if (folder !== undefined) options.folder = folder;
  const record = await c.writes.track(() => store.create(options));
  c.scheduleSync(record.path);
  c.freshNotes.add(record.path);
  await c.refresh();
  c.openNote(record.path);
  return record.path;
}

/**
 * A free name handed to a new note leaves behind every rename recorded from it: an earlier note that
 * stood at the name and took its title went elsewhere, and following it would put the new note's
 * words over that note. Renames that led through the name lead straight on to where they ended.
 */
function handOutFreeName(c: AppController, store: NoteStore, path: string): void {
  const names = freeNamesOf(c);
  names.moved.delete(path);
  for (const [from, to] of names.moved) if (to === path) names.moved.delete(from);
  const onward = c.recentRenames.get(path);
  c.recentRenames.delete(path);
  for (const [from, to] of c.recentRenames) {
    if (to !== path) continue;
    if (onward === undefined || onward === from) c.recentRenames.delete(from);
    else c.recentRenames.set(from, onward);
  }
  const key = pathKey(path);
  const stored = store.moves.get(key);
  store.moves.delete(key);
  for (const [from, to] of store.moves) {
    if (pathKey(to) !== key) continue;
    if (stored === undefined || pathKey(stored) === from) store.moves.delete(from);
    else store.moves.set(from, stored);
  }
}

/**
 * Writes the editor's text. The write takes its turn in the note's queue and finds the note's
 * current path only then; a failure goes to the sync indicator and the editor keeps its text.
 */
export async function save(c: AppController, saved: string, text: string): Promise<void> {
  const names = freeNamesOf(c);
  const path = names.moved.get(normalizeVaultPath(saved)) ?? saved;
  if (text.trim() !== '') c.freshNotes.delete(path);
  const store = c.vault;
  if (store === null) {
    c.reportError(c.strings.errors.folderUnavailable);
    return;
  }
  // A new note that has no file yet gets none for blank text.
  if (names.unwritten.has(path) && text.trim() === '') return;
  // An encrypted note's key is taken now: a lock that comes while the write waits cannot drop it.
  const held = c.seams.encryption?.holdSaveKey(path, text);
  // The editor that handed the text over, when it shows the note: the file is held against what it last saw.
  const open = openNoteAt(c, path) ?? openNoteAt(c, followRenames(c, path));
  await c.writes.run(path, async () => {
    // A name not written yet belongs to this note alone: no rename recorded from it is this note's.
    const first = names.unwritten.has(normalizeVaultPath(path));
    let current = first ? normalizeVaultPath(path) : await resolveSavePathIn(c, store, path);
    if (names.unwritten.delete(current) && (await store.isTaken(current))) {
      // The free name was taken while the note stood empty: its first words go to the next free name,
      // never over the other file.
      const next = await store.freePath(parentPathOf(current), '');
      names.moved.set(current, next);
      c.recentRenames.set(current, next);
      c.writes.moved(current, next);
      openNoteMoved(c, current, next);
      followOpenNote(c, current, next);
      current = next;
    }
    if (c.getState().unlocked[current] !== undefined || isEncryptedNotePath(current)) {
      const encryption = c.seams.encryption;
      // Without the vault key there is no note key to seal with.
      if (encryption) {
        // Only a save that reached the disk is counted.
        if (await encryption.saveEncrypted(current, text, held)) {
          c.noteSaved(current, { length_bucket: lengthBucket(text.length), encrypted: true });
        }
      } else c.reportError(c.strings.errors.encryptFailed);
      return;
    }
    const watched = open !== undefined && open.path === current ? open : undefined;
    let body = text;
    if (watched !== undefined) {
      const settled = await settleWithFile(c, store, watched, true, text);
      if (settled === null) return;
      body = settled;
    }
    // The change goes into the queue beside the note's write, so both files are written together; a
    // write that fails before the text is on disk takes it out again.
    const undo = queueAhead(c, current);
    let landed = false;
    if (watched !== undefined) watched.writing = true;
    try {
      const record = await store.write(current, body, {
        // The first words of a new note make its file: the store follows no earlier move from the name.
        ...(first ? { created: true } : {}),
        written: (written) => {
          landed = true;
          // The store followed a rename the controller had not seen: the change is the new path's.
          if (written === current) return;
          undo();
          c.scheduleSync(written);
        },
      });
      if (watched !== undefined && record.path === watched.path) noteWritten(watched, body, record.body);
    } catch (error) {
      if (!landed) undo();
      c.reportError(mapWriteError(error, c.errorTexts));
      return;
    } finally {
      if (watched !== undefined) watched.writing = false;
    }
    c.noteSaved(current, { length_bucket: lengthBucket(body.length), encrypted: false });
  });
}

/** Where the renames the controller saw took the note of the path (at most 8 steps); the path itself without any. */
export function followRenames(c: AppController, path: string): string {
  let current = normalizeVaultPath(path);
  for (let step = 0; step < MAX_RENAME_STEPS; step++) {
    const next = c.recentRenames.get(current);
    if (next === undefined || next === current) break;
    current = next;
  }
  return current;
}

async function resolveSavePathIn(c: AppController, store: NoteStore, path: string): Promise<string> {
  const normal = normalizeVaultPath(path);
  // Without a rename seen from the path, the path itself is the answer whether or not its file is there.
  if (!c.recentRenames.has(normal)) return normal;
  let present = false;
  try {
    present = (await store.storage.stat(normal)) !== null;
  } catch {
    present = false;
  }
  if (present) {
    c.recentRenames.delete(normal);
    return normal;
  }
  return followRenames(c, normal);
}

export function resolveSavePath(c: AppController, path: string): Promise<string> {
  const store = c.vault;
  return store === null ? Promise.resolve(normalizeVaultPath(path)) : resolveSavePathIn(c, store, path);
}

export function movedFrom(c: AppController, previous: string | null, path: string): boolean {
  return previous !== null && previous !== path && c.recentRenames.get(previous) === path;
}

/**
 * The automatic renames that are due. They run alone: saves issued meanwhile wait until the
 * controller knows where the notes went, and then land on their new paths. Each note's rename
 * stands alone: those done are followed even when another one of the run failed, and a failure is
 * told once (the note is saved; only its file keeps the old name).
 */
export async function flushRenamesNow(c: AppController, force = false): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  // Nothing due: no need to hold the saves back.
  const now = store.now();
  if (!force && ![...store.pendingRenames.values()].some((at) => now >= at)) return;
  const failures: RenameFailure[] = [];
  const results = await c.writes.exclusive(async () => {
    const done = await store.flushRenames(force, (path, error) => failures.push({ path, error }));
    if (c.vault === store) for (const result of done) if (result.renamed) noteMoved(c, result.from, result.to);
    return done;
  });
  if (c.vault !== store) return;
  reportRenameFailures(c, results, failures);
  if (results.length === 0) return;
  const links = results.reduce((sum, result) => sum + result.updatedLinks, 0);
  if (links > 0) c.toast({ message: c.strings.errors.linksUpdated(links) });
  await c.refresh();
}

interface RenameFailure {
  path: string;
  error: unknown;
}

/** A toast for each note whose rename failed, unless the same failure was told for it already. */
function reportRenameFailures(c: AppController, done: readonly RenameResult[], failures: readonly RenameFailure[]): void {
  const told = c.wiring.renameFailures;
  for (const result of done) told.delete(result.from);
  for (const { path, error } of failures) {
    const reason = error instanceof Error ? error.message : String(error);
    if (told.get(path) === reason) continue;
    told.set(path, reason);
    c.toast({ message: c.strings.library.noteRenameFailed(noteStemOf(path), reason) });
  }
}

export function noteMoved(c: AppController, from: string, to: string): void {
  if (from === to) return;
  if (c.freshNotes.delete(from)) c.freshNotes.add(to);
  c.scheduleMove(from, to);
  c.recentRenames.set(from, to);
  c.writes.moved(from, to);
  openNoteMoved(c, from, to);
  c.seams.feedback?.noteMoved(from, to);
  followOpenNote(c, from, to);
}

/** The route and the recent list follow a note to its new path. */
function followOpenNote(c: AppController, from: string, to: string): void {
  const state = c.getState();
  if (state.route.name === 'note' && state.route.id === from) c.patch({ route: { name: 'note', id: to } });
  const index = state.lastOpened.indexOf(from);
  if (index >= 0) {
    const lastOpened = [...state.lastOpened];
    lastOpened[index] = to;
    c.patch({ lastOpened });
    c.persistPref(prefKeys.lastOpened, lastOpened);
  }
}

/** A new note left without a word is removed again; the mark goes either way. */
export async function discardIfUntouched(c: AppController, path: string): Promise<void> {
  forgetFreeName(c, path);
  if (!c.freshNotes.delete(path)) return;
  if (isEncryptedNotePath(path)) return;
  const store = c.vault;
  if (store === null) return;
  await c.writes.run(path, async () => {
    let note: NoteRecord | null;
    try {
      note = await store.read(path);
    } catch {
      return;
    }
    if (note === null || note.untitled !== true || note.body.trim() !== '') return;
    try {
      await store.storage.remove(note.path);
    } catch {
      return;
    }
    await store.refresh(note.path).catch(() => null);
    if (c.changes !== null && c.vault === store) {
      await c.changes.done(note.path).catch(() => undefined);
      c.patchPending();
    }
    await c.refresh().catch(() => undefined);
  });
}
