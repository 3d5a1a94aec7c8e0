/** Files chosen in the import screen's pickers, as the map the import's preview takes. */
import type { ChosenBlob, PickedFiles } from '../../import';

/** What a picked file offers (a browser `File` has this shape). */
export interface PickedFile extends ChosenBlob {
  name: string;
  /** The path below the picked folder, its first segment the folder's name; empty for a file pick. */
  webkitRelativePath?: string;
}

/**
 * Each file keyed by its path relative to the picked folder when the picker gives one, else by its
 * name, in the order of choosing. The files are not read here: the import reads each as it needs it
 * (an Evernote export in slices, never whole).
 */
export function pickedFiles(files: Iterable<PickedFile>): PickedFiles {
  const chosen = new Map<string, PickedFile>();
  for (const file of files) chosen.set(file.webkitRelativePath || file.name, file);
  return chosen;
}
