/**
 * The attachments of one import by their content, so that bytes met again (the same image in many
 * notes, or in many packages) are stored once and every note points to the one file. The content's
 * hash is taken once per file: a caller that needs it for the name too hands it in.
 */
import { bytesEqual, shortContentHash } from '../vault';

export class DistinctContents {
  private readonly byHash = new Map<string, { data: Uint8Array; path: string }[]>();

  private keyOf(data: Uint8Array, hash: string): string {
    return `${data.length}:${hash}`;
  }

  /** The path an earlier attachment with exactly these bytes was given, or null. */
  pathOf(data: Uint8Array, hash: string = shortContentHash(data)): string | null {
    for (const entry of this.byHash.get(this.keyOf(data, hash)) ?? []) if (bytesEqual(entry.data, data)) return entry.path;
    return null;
  }

  add(data: Uint8Array, path: string, hash: string = shortContentHash(data)): void {
    const key = this.keyOf(data, hash);
    const list = this.byHash.get(key);
    if (list === undefined) this.byHash.set(key, [{ data, path }]);
    else list.push({ data, path });
  }
}
