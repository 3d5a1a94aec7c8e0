/** The import fixtures, read as the import screen hands chosen files over, and chosen files from texts. */
import type { ChosenFiles } from '../../src/import';

export { fixtureBytes, pickedFolder } from './files-on-disk.mjs';

export const utf8 = (text: string): Uint8Array => new TextEncoder().encode(text);

export function chosen(entries: Record<string, string | Uint8Array>): ChosenFiles {
  return new Map(Object.entries(entries).map(([path, value]) => [path, typeof value === 'string' ? utf8(value) : value]));
}

/** The same files as the import screen hands them over from its pickers: as files, not bytes. */
export function pickedAsFiles(files: ReadonlyMap<string, Uint8Array>): Map<string, File> {
  return new Map([...files].map(([path, bytes]) => [path, new File([bytes as Uint8Array<ArrayBuffer>], path.slice(path.lastIndexOf('/') + 1))]));
}
