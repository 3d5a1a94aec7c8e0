/**
 * The CRDT logs of notes: one file per note in the service folder's "crdt" folder, named by the
 * note id with ".bin", holding Yjs update bytes written by any device of the vault.
 */
import { crdtLogPathFor, legacyCrdtLogPathFor, writeAtomic, type VaultStorage } from '../vault';
import { DEFAULT_DEVICE_NAME, NoteDoc, mergeUpdates } from './note-doc';

export class CrdtLogStore {
  constructor(
    readonly storage: VaultStorage,
    readonly deviceName: string = DEFAULT_DEVICE_NAME,
  ) {}

  pathFor(noteId: string): string {
    return crdtLogPathFor(noteId);
  }

  /** The log's bytes, or null; a log written under the older file name of the id is read too. */
  async load(noteId: string): Promise<Uint8Array | null> {
    const bytes = await this.storage.read(this.pathFor(noteId));
    if (bytes !== null) return bytes;
    const legacy = legacyCrdtLogPathFor(noteId);
    return legacy === null ? null : this.storage.read(legacy);
  }

  /** The note's document from its log, set to `text`; a fresh one from the text without a log. */
  async loadDoc(noteId: string, text: string): Promise<NoteDoc> {
    const log = await this.load(noteId);
    if (log === null || log.length === 0) return NoteDoc.fromMarkdown(text, this.deviceName);
    const doc = NoteDoc.fromUpdate(log, this.deviceName);
    doc.setText(text);
    return doc;
  }

  async save(noteId: string, doc: NoteDoc): Promise<void> {
    await writeAtomic(this.storage, this.pathFor(noteId), doc.encodeState());
  }

  append(noteId: string, update: Uint8Array): Promise<void> {
    return this.appendAt(this.pathFor(noteId), update, legacyCrdtLogPathFor(noteId));
  }

  /** `append` to the log file at a vault path, as the sync engine meets it. */
  async appendAt(path: string, update: Uint8Array, fallback: string | null = null): Promise<void> {
    let existing = await this.storage.read(path);
    if (existing === null && fallback !== null) existing = await this.storage.read(fallback);
    await writeAtomic(this.storage, path, mergeUpdates(existing === null ? [update] : [existing, update]));
  }

  /** Removes the log (both names of the id); a failure is ignored. */
  async remove(noteId: string): Promise<void> {
    const legacy = legacyCrdtLogPathFor(noteId);
    for (const path of legacy === null ? [this.pathFor(noteId)] : [this.pathFor(noteId), legacy]) {
      try {
        await this.storage.remove(path);
      } catch {
        // Left for a later clean-up.
      }
    }
  }
}
