/** Zip archives among the chosen files, replaced by what they hold. */
import { readZipEntries, zipBudget, ZipLimitError } from './zip';

/** Chosen files: relative path ("/"-separated) → bytes, in the order of choosing. */
export type ChosenFiles = Map<string, Uint8Array>;

const ZIP_NAME = /\.zip$/i;

export interface ExpandedFiles {
  files: ChosenFiles;
  /** One text per archive refused by the unpacking limits. */
  warnings: string[];
}

/**
 * Every zip file replaced by its entries (at their paths inside the archive); other files copied.
 * A later entry with the same path replaces an earlier one. An archive that cannot be read stays
 * as a file under its own path; one refused by the limits also leaves a warning.
 */
export function expandArchivesWithWarnings(chosen: ChosenFiles): ExpandedFiles {
  if (![...chosen.keys()].some((path) => ZIP_NAME.test(path))) return { files: chosen, warnings: [] };
  const files: ChosenFiles = new Map();
  const warnings: string[] = [];
  const budget = zipBudget();
  for (const [path, bytes] of chosen) {
    if (!ZIP_NAME.test(path)) {
      files.set(path, bytes);
      continue;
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
      continue;
    }
    for (const [inner, data] of entries) files.set(inner, data);
  }
  return { files, warnings };
}

export function expandArchives(chosen: ChosenFiles): ChosenFiles {
  return expandArchivesWithWarnings(chosen).files;
}
