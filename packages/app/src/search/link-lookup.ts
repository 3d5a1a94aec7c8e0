/**
 * Which note a link opens: the keys of the link index (`refs.ts`) turned around, from the link to the
 * note. A wiki link reaches a note by its title, else by its file name, else by its path; a relative
 * Markdown link reaches the note file it names from the linking note's folder, else from the vault
 * root. Where several notes answer to one name, the first of the list wins.
 */
import type { NoteRecord } from '../model';
import { markdownLinkNoteFile, markdownLinkPaths, noteNameKeysOf, notePathKey, wikiTargetKeys, type NoteNameKeys } from './refs';

type Names = Record<keyof NoteNameKeys, Map<string, NoteRecord>>;

// Records outlive the lists that hold them (a save replaces one record of 10,000): their keys are made once.
const keysOfRecord = new WeakMap<NoteRecord, NoteNameKeys>();

function keysOf(note: NoteRecord): NoteNameKeys {
  let keys = keysOfRecord.get(note);
  if (keys === undefined) keysOfRecord.set(note, (keys = noteNameKeysOf(note)));
  return keys;
}

export class NoteLinkLookup {
  private names: Names | null = null;

  constructor(private readonly notes: readonly NoteRecord[]) {}

  /** The maps are made at the first question: a list that nobody asks costs nothing. */
  private get byName(): Names {
    if (this.names !== null) return this.names;
    const names: Names = { title: new Map(), stem: new Map(), path: new Map() };
    for (const note of this.notes) {
      const keys = keysOf(note);
      for (const kind of ['title', 'stem', 'path'] as const) {
        if (keys[kind] !== '' && !names[kind].has(keys[kind])) names[kind].set(keys[kind], note);
      }
    }
    return (this.names = names);
  }

  /** The note a wiki link's target (trimmed, without heading or alias) names, if any. */
  wikiTarget(target: string): NoteRecord | undefined {
    const keys = wikiTargetKeys(target.trim());
    if (keys.length === 0) return undefined;
    const names = this.byName;
    for (const kind of ['title', 'stem', 'path'] as const) {
      for (const key of keys) {
        const note = names[kind].get(key);
        if (note !== undefined) return note;
      }
    }
    return undefined;
  }

  /** The note a Markdown link's destination names from the note at `fromPath`, if it names one of the vault. */
  markdownTarget(fromPath: string, url: string): NoteRecord | undefined {
    const file = markdownLinkNoteFile(url.trim());
    if (file === null) return undefined;
    const paths = this.byName.path;
    for (const path of markdownLinkPaths(fromPath, file)) {
      const note = paths.get(notePathKey(path));
      if (note !== undefined) return note;
    }
    return undefined;
  }
}
