/**
 * The note open in the editor, held against its file. The editor remembers the text it last read or
 * wrote; whatever else lands in the file (a link rewritten after a rename, a tag renamed, a sync, a
 * line another program added) is taken into the editor before the editor's next save, and a save
 * never writes over a change it has not seen: unchanged editor text takes the file's, changes on
 * both sides are merged line by line, and a conflict keeps the editor's text with the file's in the
 * note's history.
 */
import { applyTitle, splitTitle } from '../model';
import type { NoteStore } from '../notes';
import { mergeThreeWay } from '../sync/merge';
import { isEncryptedNotePath, normalizeVaultPath, readText } from '../vault';
import type { AppController } from './controller';

/** What the controller needs of an editor that shows a note. */
export interface OpenEditor {
  /** The whole note as the editor holds it now (its title joined to its body). */
  text(): string;
  /** Puts a text into the editor as one change, keeping the caret. */
  take(text: string): void;
}

/** The note's text as the editor last read or wrote it, in the editor's form and as the file held it. */
interface Baseline {
  text: string;
  disk: string;
}

export class OpenNote {
  /** The last text this editor read or wrote; null while the note has no file yet. */
  base: Baseline | null = null;
  /** A save of this editor is writing: the store's change event for it is the editor's own. */
  writing = false;

  constructor(
    public path: string,
    public editor: OpenEditor | null,
  ) {}
}

interface OpenNotes {
  notes: Set<OpenNote>;
  /** The store listened to, and how to stop. */
  store: NoteStore | null;
  off: (() => void) | null;
  /** Stops following the controller's state, through which another vault's store shows. */
  unfollow: (() => void) | null;
}

const openByController = new WeakMap<AppController, OpenNotes>();

function openNotesOf(c: AppController): OpenNotes {
  let open = openByController.get(c);
  if (open === undefined) {
    open = { notes: new Set(), store: null, off: null, unfollow: null };
    openByController.set(c, open);
  }
  return open;
}

/** The text as the editor holds it once loaded: the title joined to the body again, lines ended by "\n". */
export function editorForm(text: string): string {
  const split = splitTitle(text.replace(/\r\n?/g, '\n'));
  return applyTitle(split.title, split.body);
}

/** An editor starts showing the note of the path; `loaded` gives it the text it read. */
export function openNoteIn(c: AppController, path: string, editor: OpenEditor): OpenNote {
  const open = openNotesOf(c);
  const note = new OpenNote(normalizeVaultPath(path), editor);
  open.notes.add(note);
  listen(c, open);
  // The vault may open anew (a boot, a switch): its store is listened to from then on.
  open.unfollow ??= c.subscribe(() => listen(c, open));
  return note;
}

/** The editor read the note's file (null: there is none yet). */
export function noteLoaded(note: OpenNote, text: string | null): void {
  note.base = text === null ? null : { text: editorForm(text), disk: text };
}

/** The editor shows the note no more; saves it handed over still land with its baseline. */
export function closeOpenNote(c: AppController, note: OpenNote): void {
  note.editor = null;
  const open = openNotesOf(c);
  open.notes.delete(note);
  if (open.notes.size === 0) {
    open.off?.();
    open.unfollow?.();
    open.off = null;
    open.unfollow = null;
    open.store = null;
  }
}

/** The open note of the path, if an editor shows it. */
export function openNoteAt(c: AppController, path: string): OpenNote | undefined {
  const normal = normalizeVaultPath(path);
  for (const note of openNotesOf(c).notes) if (note.path === normal) return note;
  return undefined;
}

/** The note moved: its editor goes on holding it under the new path. */
export function openNoteMoved(c: AppController, from: string, to: string): void {
  const note = openNoteAt(c, from);
  if (note !== undefined) note.path = normalizeVaultPath(to);
}

/** The store's change events: a change of an open note's file that is not its editor's own save is looked at. */
function listen(c: AppController, open: OpenNotes): void {
  const store = c.vault;
  if (open.store === store) return;
  open.off?.();
  open.store = store;
  open.off =
    store === null
      ? null
      : store.onChange((paths) => {
          const changed = new Set(paths.map(normalizeVaultPath));
          for (const note of open.notes) if (!note.writing && changed.has(note.path)) checkOpenNote(c, note);
        });
}

/** Looks at the file of every open note (the window came back). */
export function checkOpenNotes(c: AppController): void {
  const open = openNotesOf(c);
  listen(c, open);
  for (const note of open.notes) checkOpenNote(c, note);
}

/**
 * Looks at the note's file in the note's turn of writes: a change found there reaches the editor,
 * and a merge or a conflict that leaves the editor with text the file lacks is saved.
 */
export function checkOpenNote(c: AppController, note: OpenNote): void {
  const store = c.vault;
  if (store === null) return;
  void c.writes
    .run(note.path, async () => {
      if (c.vault !== store || note.editor === null) return null;
      return settleWithFile(c, store, note, false);
    })
    .then((text) => {
      if (text !== null) return c.save(note.path, text);
      return undefined;
    })
    .catch(() => undefined);
}

/**
 * Brings the editor and its baseline in line with the note's file, in the note's turn of writes.
 * Answers the text to write, or null when nothing is to be written. A save (`saving`) writes the
 * editor's text unless it is what the file holds already; a look at the file alone writes only
 * what a merge made.
 */
export async function settleWithFile(c: AppController, store: NoteStore, note: OpenNote, saving: boolean, handed?: string): Promise<string | null> {
  const base = note.base;
  const mine = note.editor?.text() ?? handed ?? null;
  // A note that has no file yet, or was encrypted meanwhile, has no plain text on disk to hold it against.
  if (base === null || isEncryptedNotePath(note.path)) return saving ? mine : null;
  let disk: string | null;
  try {
    // Read, not a stat: a listing the storage keeps answers stats, and it does not see other programs' writes.
    disk = await readText(store.storage, note.path);
  } catch {
    // The file cannot be looked at now: the save goes ahead as it would have.
    return saving ? mine : null;
  }
  // The editor's text as it is after the read, and it is taken in the same step.
  const now = note.editor?.text() ?? mine;
  if (now === null) return null;
  if (disk === null || disk === base.disk) {
    // Gone from the disk, the note is written again by a save; unchanged, only edits are written.
    return saving && (disk === null || now !== base.text) ? now : null;
  }
  const theirs = editorForm(disk);
  if (now === base.text) {
    // No edits of the editor's own: it takes the file's text.
    note.base = { text: theirs, disk };
    note.editor?.take(theirs);
    return null;
  }
  const merged = mergeThreeWay(base.text, now, theirs);
  note.base = { text: theirs, disk };
  if (merged.ok) {
    note.editor?.take(merged.text);
    return merged.text === theirs ? null : merged.text;
  }
  // Both changed the same lines: the editor's text stands, the file's goes into the history.
  const id = store.metaOf(note.path)?.id;
  if (id !== undefined && c.versions !== null) await c.versions.push(id, disk, 'remote', false).catch(() => undefined);
  c.toast({ message: c.strings.errors.conflictMerged });
  return now;
}

/** The editor's save reached the file: what it wrote is the baseline now. */
export function noteWritten(note: OpenNote, text: string, disk: string): void {
  note.base = { text: editorForm(text), disk };
}
