/** The converter of each import source, over the chosen files with their archives unpacked. */
import { expandArchivesWithWarnings, type ChosenFiles } from './archives';
import { piecewiseBundle, type ImportBundle } from './bundle';
import { enexFilesPieces } from './enex';
import { importFiles } from './files';
import { importNotionExport } from './notion';
import { importTextBundles } from './textbundle';

/** Every .enex file chosen, else the first file, else nothing. */
function enexFilesOf(files: ChosenFiles): [string, Uint8Array][] {
  const enex = [...files].filter(([path]) => /\.enex$/i.test(path));
  if (enex.length > 0) return enex;
  const first = files.entries().next().value;
  return [first ?? ['', new Uint8Array()]];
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
    const enex = enexFilesOf(files);
    const at = Date.now();
    bundle = piecewiseBundle((countOnly) => enexFilesPieces(enex, () => at, countOnly));
  }
  else bundle = importFiles(files);
  if (warnings.length > 0) bundle.warnings.unshift(...warnings);
  return bundle;
}
