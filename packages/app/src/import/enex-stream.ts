/**
 * An Evernote export read from a chosen file in slices: the note elements come one at a time as
 * bytes, and only the slice being searched (or a note longer than a slice, whole) is held, never the
 * file. The elements are those the whole file's bytes give: each from "<note>" to the nearest
 * "</note>" after it, the search going on after that.
 */
import { createSHA256 } from 'hash-wasm';
import type { ContentDigest } from './distinct';
import { indexIn } from './enex-bytes';
import { releaseBytes } from '../vault/owned-bytes';

const ascii = (text: string) => [...text].map((ch) => ch.charCodeAt(0));
const NOTE_OPEN = ascii('<note>');
const NOTE_CLOSE = ascii('</note>');

/** Bytes read from the file at a time, at least. */
export const ENEX_SLICE_BYTES = 1024 * 1024;

export const FILE_UNREADABLE_TEXT = 'файл не читается: возможно, его переместили или удалили после выбора';

/** What is read of a chosen file: a browser `File` or `Blob` has this shape (each read a buffer of its own). */
export interface ChosenBlob {
  readonly size: number;
  slice(start: number, end: number): { arrayBuffer(): Promise<ArrayBuffer> };
}

/** The bytes of the file from `start` to `end`; a failed read names the file. */
export async function readRange(file: ChosenBlob, name: string, start: number, end: number): Promise<Uint8Array> {
  try {
    return new Uint8Array(await file.slice(start, end).arrayBuffer());
  } catch (error) {
    throw new Error(`${name}: ${FILE_UNREADABLE_TEXT}`, { cause: error });
  }
}

/**
 * Every note element of the file, as its bytes, in order. The bytes of an element are good until
 * the next one is asked for: the slice they lie in is let go then.
 */
export async function* streamedNoteElements(file: ChosenBlob, name: string, sliceBytes = ENEX_SLICE_BYTES): AsyncGenerator<Uint8Array> {
  const slices = new Slices(file, name, sliceBytes);
  try {
    let from = 0;
    for (;;) {
      let start = indexIn(slices.held, NOTE_OPEN, from, slices.held.length);
      while (start < 0) {
        // A tag cut by the slice's end is found once the next slice is there.
        if (!(await slices.more(Math.max(from, slices.held.length - (NOTE_OPEN.length - 1))))) return;
        from = 0;
        start = indexIn(slices.held, NOTE_OPEN, 0, slices.held.length);
      }
      let searchFrom = start + NOTE_OPEN.length;
      let close = indexIn(slices.held, NOTE_CLOSE, searchFrom, slices.held.length);
      while (close < 0) {
        // The note goes on past the slice: read on from its start (reading further each time).
        searchFrom = Math.max(searchFrom, slices.held.length - (NOTE_CLOSE.length - 1)) - start;
        if (!(await slices.more(start))) return;
        start = 0;
        close = indexIn(slices.held, NOTE_CLOSE, searchFrom, slices.held.length);
      }
      const end = close + NOTE_CLOSE.length;
      yield slices.held.subarray(start, end);
      from = end;
    }
  } finally {
    slices.release();
  }
}

/** The slice of a file being searched: `held` is its bytes from `offset` on. */
class Slices {
  held: Uint8Array = new Uint8Array(0);
  private offset = 0;

  constructor(
    private readonly file: ChosenBlob,
    private readonly name: string,
    private readonly sliceBytes: number,
  ) {}

  /**
   * Reads on from `from` of the held bytes (as far again, at least): the bytes kept (a note begun
   * in the last slice) are read again with the next ones rather than copied. False at the end.
   */
  async more(from: number): Promise<boolean> {
    const read = this.offset + this.held.length;
    if (read >= this.file.size) return false;
    const start = this.offset + from;
    const end = Math.min(this.file.size, Math.max(read + this.sliceBytes, start + 2 * (read - start)));
    const next = await readRange(this.file, this.name, start, end);
    this.release();
    this.held = next;
    this.offset = start;
    return next.length > read - start;
  }

  /** Lets go of the slice: the bytes of the files are the reader's own. */
  release(): void {
    releaseBytes(this.held);
  }
}

/** SHA-256 of bytes as hex, for telling attachments apart without keeping them. */
export async function sha256Digest(): Promise<ContentDigest> {
  const hasher = await createSHA256();
  return (data) => hasher.init().update(data).digest('hex');
}
