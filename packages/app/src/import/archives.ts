/** Zip archives among the chosen files, replaced by what they hold. */
import { readZipEntries, zipBudget, ZipLimitError } from './zip';

/** Chosen files: relative path ("/"-separated) → bytes, in the order of choosing. */
export type ChosenFiles = Map<string, Uint8Array>;

/** Zip archives, and TextBundle packages zipped as ".textpack". */
const ARCHIVE_NAME = /\.(?:zip|textpack)$/i;
/** Whether the chosen file is an archive the import unpacks. */
export const isArchiveName = (path: string): boolean => ARCHIVE_NAME.test(path);
const TEXTPACK_NAME = /\.textpack$/i;
/** Archives inside archives (large exports come split into parts) are unpacked this deep. */
const MAX_NESTING = 4;

export interface ExpandedFiles {
  files: ChosenFiles;
  /** One text per archive refused by the unpacking limits. */
  warnings: string[];
}

/**
 * The entries of a ".textpack" lie in a package: those outside any ".textbundle" folder (a pack
 * may hold the package's files at its top) go into one named after the pack.
 */
function textpackEntries(path: string, entries: Map<string, Uint8Array>): Map<string, Uint8Array> {
  if ([...entries.keys()].every((inner) => inner.includes('.textbundle/'))) return entries;
  const name = path.slice(path.lastIndexOf('/') + 1).replace(TEXTPACK_NAME, '');
  const out = new Map<string, Uint8Array>();
  for (const [inner, data] of entries) out.set(inner.includes('.textbundle/') ? inner : `${name}.textbundle/${inner}`, data);
  return out;
}

/**
 * Every archive (zip or textpack) replaced by its entries (at their paths inside the archive);
 * other files copied. Archives found inside archives are unpacked the same way. A later entry with
 * the same path replaces an earlier one. An archive that cannot be read stays as a file under its
 * own path; one refused by the limits also leaves a warning.
 */
export function expandArchivesWithWarnings(chosen: ChosenFiles): ExpandedFiles {
  if (![...chosen.keys()].some((path) => ARCHIVE_NAME.test(path))) return { files: chosen, warnings: [] };
  const files: ChosenFiles = new Map();
  const warnings: string[] = [];
  const budget = zipBudget();
  const expand = (path: string, bytes: Uint8Array, depth: number) => {
    if (!ARCHIVE_NAME.test(path) || depth > MAX_NESTING) {
      files.set(path, bytes);
      return;
    }
    let entries: Map<string, Uint8Array>;
    const left = { ...budget };
    try {
      entries = readZipEntries(bytes, budget);
    } catch (error) {
      // What a refused archive had counted is not unpacked, so it stays available to the others.
      Object.assign(budget, left);
      if (error instanceof ZipLimitError) warnings.push(`${path}: ${error.message}`);
      files.set(path, bytes);
      return;
    }
    if (TEXTPACK_NAME.test(path)) entries = textpackEntries(path, entries);
    for (const [inner, data] of entries) expand(inner, data, depth + 1);
  };
  for (const [path, bytes] of chosen) expand(path, bytes, 0);
  return { files, warnings };
}

export function expandArchives(chosen: ChosenFiles): ChosenFiles {
  return expandArchivesWithWarnings(chosen).files;
}
