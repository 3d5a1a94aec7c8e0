/** The converter of each import source, over the chosen files with their archives unpacked. */
import { expandArchivesWithWarnings, type ChosenFiles } from './archives';
import type { ImportBundle } from './bundle';
import { importEnex } from './enex';
import { importFiles } from './files';
import { importNotionExport } from './notion';
import { importTextBundles } from './textbundle';

function enexFileOf(files: ChosenFiles): Uint8Array {
  for (const [path, bytes] of files) if (/\.enex$/i.test(path)) return bytes;
  return files.values().next().value ?? new Uint8Array();
}

export function convertImportSource(source: string, chosen: ChosenFiles): ImportBundle {
  const { files, warnings } = expandArchivesWithWarnings(chosen);
  let bundle: ImportBundle;
  if (source === 'bear') bundle = importTextBundles(files);
  else if (source === 'notion') bundle = importNotionExport(files);
  else if (source === 'evernote') bundle = importEnex(enexFileOf(files));
  else bundle = importFiles(files);
  if (warnings.length > 0) bundle.warnings.unshift(...warnings);
  return bundle;
}
