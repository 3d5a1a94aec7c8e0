/**
 * The attachments of one import by their content, so that bytes met again (the same image in many
 * notes, or in many packages) are stored once and every note points to the one file. The content's
 * hash is taken once per file: a caller that needs it for the name too hands it in.
 *
 * An entry may hold, instead of its bytes, a way to make them again (from the input the import keeps
 * anyway): an import that goes note by note then holds no attachment beyond the ones it writes. Bytes
 * made again to be compared are kept for a while, up to a budget, since a file met once is often met
 * many times.
 *
 * An import that reads its input from a file in slices keeps neither: it hands in a digest function
 * (a cryptographic hash), and each entry keeps its digest alone, compared with the digest of bytes
 * that meet it under the same short hash.
 */
import { bytesEqual, shortContentHash } from '../vault';

interface Entry {
  data: Uint8Array | null;
  load: (() => Uint8Array) | null;
  digest: string | null;
  path: string;
}

/** A content's identity by a cryptographic hash, in place of its bytes. */
export type ContentDigest = (data: Uint8Array) => string;

/** Bytes made again and kept for the next comparison, at most. */
const LOADED_BUDGET = 8 * 1024 * 1024;

export class DistinctContents {
  private readonly byHash = new Map<string, Entry[]>();
  private readonly loaded = new Map<Entry, Uint8Array>();
  private loadedBytes = 0;

  /** With `digest`, entries keep the digest of their bytes and nothing else. */
  constructor(private readonly digest: ContentDigest | null = null) {}

  private keyOf(data: Uint8Array, hash: string): string {
    return `${data.length}:${hash}`;
  }

  private bytesOf(entry: Entry): Uint8Array {
    if (entry.data !== null) return entry.data;
    const kept = this.loaded.get(entry);
    if (kept !== undefined) {
      // The most recently compared stay longest.
      this.loaded.delete(entry);
      this.loaded.set(entry, kept);
      return kept;
    }
    const bytes = entry.load!();
    if (bytes.length <= LOADED_BUDGET) {
      for (const [old, oldBytes] of this.loaded) {
        if (this.loadedBytes + bytes.length <= LOADED_BUDGET) break;
        this.loaded.delete(old);
        this.loadedBytes -= oldBytes.length;
      }
      this.loaded.set(entry, bytes);
      this.loadedBytes += bytes.length;
    }
    return bytes;
  }

  /** The path an earlier attachment with exactly these bytes was given, or null. */
  pathOf(data: Uint8Array, hash: string = shortContentHash(data)): string | null {
    let digest: string | null = null;
    for (const entry of this.byHash.get(this.keyOf(data, hash)) ?? []) {
      if (entry.digest !== null) {
        digest ??= this.digest!(data);
        if (entry.digest === digest) return entry.path;
      } else if (bytesEqual(this.bytesOf(entry), data)) return entry.path;
    }
    return null;
  }

  /**
   * Records the attachment's path. With `load` the bytes themselves are not kept: `load` makes the
   * same bytes again when a later attachment has to be compared with them. Answers whether the
   * bytes themselves are kept (they must then stay as they are).
   */
  add(data: Uint8Array, path: string, hash: string = shortContentHash(data), load: (() => Uint8Array) | null = null): boolean {
    const key = this.keyOf(data, hash);
    const entry: Entry =
      this.digest !== null ? { data: null, load: null, digest: this.digest(data), path } : { data: load === null ? data : null, load, digest: null, path };
    const list = this.byHash.get(key);
    if (list === undefined) this.byHash.set(key, [entry]);
    else list.push(entry);
    return entry.data !== null;
  }
}
