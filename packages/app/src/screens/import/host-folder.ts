/** A folder picked in the host's folder dialog, read as the import's preview takes it. */
import type { HostFolder } from '../../host/import-folder';
import { ATTACHMENT_SIZE_LIMIT, isSkippedImportPath, type PickedFiles } from '../../import';

export interface ReadFolder {
  /** Each file keyed by its path below the folder, its first segment the folder's name. */
  files: PickedFiles;
  /** Files left out: too large to import, or unreadable (with the host's text). */
  warnings: string[];
}

/**
 * The folder's files, read in the host's batches. Other applications' service folders are not read
 * at all (the import would skip them), and neither is a file the import would refuse for its size.
 */
export async function readHostFolder(folder: HostFolder, tooLarge: (path: string) => string): Promise<ReadFolder> {
  const wanted: string[] = [];
  const warnings: string[] = [];
  for (const file of folder.files) {
    if (isSkippedImportPath(file.path)) continue;
    if (file.size > ATTACHMENT_SIZE_LIMIT) warnings.push(tooLarge(file.path));
    else wanted.push(file.path);
  }
  const files = new Map<string, Uint8Array>();
  const read = await folder.read(wanted);
  read.forEach((entry, at) => {
    const path = wanted[at];
    if (entry instanceof Uint8Array) files.set(`${folder.name}/${path}`, entry);
    else warnings.push(`${path}: ${entry.error}`);
  });
  return { files, warnings };
}
