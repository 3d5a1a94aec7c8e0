/**
 * A note as a CRDT document over Yjs: one shared text "body" holding the note's Markdown, under a
 * client identity taken from the device name, so that every device's operations carry their own id.
 */
import * as Y from 'yjs';
import * as random from 'lib0/random';
import { fnv1a32 } from '../vault';
import { textSplice } from './merge';

export const DEFAULT_DEVICE_NAME = 'local';
const BODY = 'body';

/** The client identity of a device's documents. */
export function clientIdOf(deviceName: string): number {
  return fnv1a32(deviceName);
}

export class NoteDoc {
  private constructor(readonly doc: Y.Doc) {}

  /** A new document of the device whose text is `text`. */
  static fromMarkdown(text: string, deviceName: string = DEFAULT_DEVICE_NAME): NoteDoc {
    const note = new NoteDoc(new Y.Doc());
    note.doc.clientID = clientIdOf(deviceName);
    note.setText(text);
    return note;
  }

  /**
   * A document of the device with the update applied. When the update already holds operations
   * under the device's identity (the same name on two devices, or a log this device wrote before),
   * the document takes a fresh random identity, so new edits never reuse operation ids.
   */
  static fromUpdate(update: Uint8Array, deviceName: string = DEFAULT_DEVICE_NAME): NoteDoc {
    const own = clientIdOf(deviceName);
    const note = new NoteDoc(new Y.Doc());
    const known = update.length > 0 ? Y.decodeStateVector(Y.encodeStateVectorFromUpdate(update)) : new Map<number, number>();
    note.doc.clientID = known.has(own) ? NoteDoc.freshId(known) : own;
    if (update.length > 0) Y.applyUpdate(note.doc, update);
    return note;
  }

  private static freshId(taken: Map<number, number>): number {
    for (;;) {
      const id = random.uint32();
      if (!taken.has(id)) return id;
    }
  }

  get clientId(): number {
    return this.doc.clientID;
  }

  get text(): Y.Text {
    return this.doc.getText(BODY);
  }

  toMarkdown(): string {
    return this.text.toString();
  }

  /** Brings the text to `text` with one splice; an equal text records nothing. */
  setText(text: string): void {
    const splice = textSplice(this.toMarkdown(), text);
    if (splice === null) return;
    this.doc.transact(() => {
      if (splice.remove > 0) this.text.delete(splice.at, splice.remove);
      if (splice.insert !== '') this.text.insert(splice.at, splice.insert);
    });
  }

  /** The whole state as one update (Yjs update format 1). */
  encodeState(): Uint8Array {
    return Y.encodeStateAsUpdate(this.doc);
  }

  applyUpdate(update: Uint8Array): void {
    Y.applyUpdate(this.doc, update);
  }

  destroy(): void {
    this.doc.destroy();
  }
}

/** Several updates as one, empty ones left out; one stays as it is. */
export function mergeUpdates(updates: readonly Uint8Array[]): Uint8Array {
  const kept = updates.filter((update) => update.length > 0);
  if (kept.length === 0) return new Uint8Array(0);
  if (kept.length === 1) return kept[0];
  return Y.mergeUpdates(kept);
}
