/** Files chosen in the import screen's pickers, read whole into the map the converters take. */
import type { ChosenFiles } from '../../import';

/** What a picked file offers (a browser `File` has this shape). */
export interface PickedFile {
  name: string;
  /** The path below the picked folder, its first segment the folder's name; empty for a file pick. */
  webkitRelativePath?: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

/**
 * Each file keyed by its path relative to the picked folder when the picker gives one, else by its
 * name, in the order of choosing.
 */
export async function readChosenFiles(files: Iterable<PickedFile>): Promise<ChosenFiles> {
  const list = [...files];
  const contents = await Promise.all(list.map(async (file) => new Uint8Array(await file.arrayBuffer())));
  const chosen: ChosenFiles = new Map();
  list.forEach((file, i) => chosen.set(file.webkitRelativePath || file.name, contents[i]));
  return chosen;
}
