/** The converter of each import source, over the chosen files with their archives unpacked. */
import { expandArchivesWithWarnings, isArchiveName, type ChosenFiles } from './archives';
import { piecewiseBundle, piecewiseBundleAsync, type ImportBundle } from './bundle';
import { enexChosenPieces, enexFilesPieces } from './enex';
import { readRange, type ChosenBlob } from './enex-stream';
import { importFiles } from './files';
import { importNotionExport } from './notion';
import { importTextBundles } from './textbundle';

/**
 * Files as the import screen hands them over: the picked files themselves (read when the converter
 * needs them), or their bytes.
 */
export type PickedFiles = ReadonlyMap<string, Uint8Array | ChosenBlob>;

/** Every .enex file chosen, else the first file, else nothing. */
function enexFilesOf<T>(files: ReadonlyMap<string, T>, none: T): [string, T][] {
  const enex = [...files].filter(([path]) => /\.enex$/i.test(path));
  if (enex.length > 0) return enex;
  const first = files.entries().next().value;
  return [first ?? ['', none]];
}

export function convertImportSource(source: string, chosen: ChosenFiles): ImportBundle {
  const { files, warnings } = expandArchivesWithWarnings(chosen);
  let bundle: ImportBundle;
  if (source === 'bear') bundle = importTextBundles(files);
  else if (source === 'notion') bundle = importNotionExport(files);
  else if (source === 'evernote') {
    // An export file is large, and mostly attachments: it is converted again note by note as the
    // import writes it, so that only the notes on their way to the disk are held besides the file.
    // One moment dates every note without a date, in both passes.
    const enex = enexFilesOf(files, new Uint8Array());
    const at = Date.now();
    bundle = piecewiseBundle((countOnly) => enexFilesPieces(enex, () => at, countOnly));
  }
  else bundle = importFiles(files);
  if (warnings.length > 0) bundle.warnings.unshift(...warnings);
  return bundle;
}

/** Bytes held already, read as a chosen file is. */
function heldBlob(bytes: Uint8Array): ChosenBlob {
  return { size: bytes.length, slice: (start, end) => ({ arrayBuffer: async () => bytes.slice(start, end).buffer }) };
}

/**
 * `convertImportSource` of files as the import screen hands them over. Evernote export files are
 * left in their files and read in slices, once for the preview and again as the import writes
 * them, so that the page never holds a whole export; every other source (and an export inside an
 * archive) reads its files whole first.
 */
export async function convertPickedFiles(source: string, picked: PickedFiles): Promise<ImportBundle> {
  const streamed = source === 'evernote' && ![...picked.keys()].some(isArchiveName) && [...picked.values()].some((file) => !(file instanceof Uint8Array));
  if (streamed) {
    const enex = enexFilesOf(picked, new Uint8Array()).map(([path, file]): [string, ChosenBlob] => [path, file instanceof Uint8Array ? heldBlob(file) : file]);
    const at = Date.now();
    return piecewiseBundleAsync((countOnly) => enexChosenPieces(enex, () => at, countOnly));
  }
  const files: ChosenFiles = new Map();
  for (const [path, file] of picked) files.set(path, file instanceof Uint8Array ? file : await readRange(file, path, 0, file.size));
  return convertImportSource(source, files);
}
