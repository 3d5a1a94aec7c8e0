/**
 * The attachments of one import by their content, so that bytes met again (the same image in many
 * notes, or in many packages) are stored once and every note points to the one file.
 */
import { bytesEqual, shortContentHash } from '../vault';

export class DistinctContents {
  private readonly byHash = new Map<string, { data: Uint8Array; path: string }[]>();

  private keyOf(data: Uint8Array): string {
    return `${data.length}:${shortContentHash(data)}`;
  }

  /** The path an earlier attachment with exactly these bytes was given, or null. */
  pathOf(data: Uint8Array): string | null {
    for (const entry of this.byHash.get(this.keyOf(data)) ?? []) if (bytesEqual(entry.data, data)) return entry.path;
    return null;
  }

  add(data: Uint8Array, path: string): void {
    const key = this.keyOf(data);
    const list = this.byHash.get(key);
    if (list === undefined) this.byHash.set(key, [{ data, path }]);
    else list.push({ data, path });
  }
}
