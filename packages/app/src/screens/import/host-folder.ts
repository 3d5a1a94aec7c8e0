/** A folder picked in the host's folder dialog, read as the import's preview takes it. */
import type { HostFolder } from '../../host/import-folder';
import type { ErrorGroup } from '../../i18n';
import { ATTACHMENT_SIZE_LIMIT, importSkipReason, isSkippedImportPath, type ImportBundle, type ImportSkip, type PickedFiles } from '../../import';

/** What a pick hands to the preview besides its files: what it left out, and why. */
export interface LeftOut {
  /** One text per file or folder left out. */
  warnings: string[];
  /** The same files and folders, counted as skipped by the import. */
  skips: ImportSkip[];
}

export interface ReadFolder extends LeftOut {
  /** Each file keyed by its path below the folder, its first segment the folder's name. */
  files: PickedFiles;
}

type Texts = Pick<ErrorGroup, 'importTooLarge' | 'importFolderUnreadable'>;

/**
 * The folder's files, read in the host's batches. Other applications' service folders are not read
 * at all (the import would skip them), and neither is a file the import would refuse for its size:
 * it is skipped, as is a file or folder that cannot be read, and the import's result counts it.
 */
export async function readHostFolder(folder: HostFolder, texts: Texts): Promise<ReadFolder> {
  const wanted: string[] = [];
  const left: LeftOut = { warnings: [], skips: [] };
  const leave = (path: string, warning: string, reason: ImportSkip['reason']) => {
    left.warnings.push(warning);
    left.skips.push({ path, reason });
  };
  for (const entry of folder.unreadable) {
    if (isSkippedImportPath(entry.folder ? `${entry.path}/` : entry.path)) continue;
    const warning = entry.folder ? texts.importFolderUnreadable(entry.path, entry.reason) : `${entry.path}: ${entry.reason}`;
    leave(entry.path, warning, importSkipReason(entry.reason));
  }
  for (const file of folder.files) {
    if (isSkippedImportPath(file.path)) continue;
    if (file.size > ATTACHMENT_SIZE_LIMIT) leave(file.path, texts.importTooLarge(file.path), 'too-large');
    else wanted.push(file.path);
  }
  const files = new Map<string, Uint8Array>();
  const read = await folder.read(wanted);
  read.forEach((entry, at) => {
    const path = wanted[at];
    if (entry instanceof Uint8Array) files.set(`${folder.name}/${path}`, entry);
    else leave(path, `${path}: ${entry.error}`, importSkipReason(entry.error));
  });
  return { files, ...left };
}

/** The preview's bundle with what the pick left out: its texts among the warnings, its files among the skips. */
export function withLeftOut(bundle: ImportBundle, left: LeftOut): ImportBundle {
  bundle.warnings.push(...left.warnings);
  if (left.skips.length > 0) bundle.skips = [...(bundle.skips ?? []), ...left.skips];
  return bundle;
}
