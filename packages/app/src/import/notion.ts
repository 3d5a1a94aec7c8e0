/** Notion's Markdown export (pages with id suffixes, databases as CSV) as an import bundle. */
import { baseNameOf, joinVaultPath, normalizeVaultPath, parentPathOf } from '../vault';
import type { ChosenFiles } from './archives';
import { admittedPath, asNotePath, decodeImportText, emptyImportBundle, FolderCount, isArchiveLitter, isImportableNote, type ImportBundle } from './bundle';
import { csvToMarkdownTable, parseCsv } from './csv';

/**
 * White space and 32 hexadecimal digits before the end, a "." or a "/". A match starts only at
 * the first blank of a run, which keeps the search linear over long runs of blanks.
 */
const NOTION_ID_SUFFIX = /(?<!\s)\s+[0-9a-f]{32}(?=$|[./])/gi;
/**
 * The same id in a link's destination, where the export writes the blank as "%20"
 * ("Page%20Name%20<id>.md"); a "#" or a ")" may follow there as well.
 */
const ENCODED_ID_SUFFIX = /(?:%20)+[0-9a-f]{32}(?=$|[./#)?>\s])/gi;

export function stripNotionIds(text: string): { text: string; count: number } {
  let count = 0;
  const out = text.replace(NOTION_ID_SUFFIX, () => {
    count++;
    return '';
  });
  return { text: out, count };
}

/** A page's text without the ids, whether written with blanks or percent-encoded in its links. */
function cleanPageText(text: string): { text: string; count: number } {
  const plain = stripNotionIds(text);
  if (!plain.text.includes('%20')) return plain;
  let count = plain.count;
  const out = plain.text.replace(ENCODED_ID_SUFFIX, () => {
    count++;
    return '';
  });
  return { text: out, count };
}

const CSV_LINK = /(\]\(<?)([^()<>\n]*?\.csv)(?=>?[)#\s])/gi;

/**
 * Links to a database point to the note it became: "Tasks.csv" → "Tasks.md" when the export
 * held that database. Answers the body and the number of links changed.
 */
function linkDatabases(body: string, folder: string, databases: ReadonlySet<string>): { body: string; count: number } {
  let count = 0;
  const out = body.replace(CSV_LINK, (whole, open: string, destination: string) => {
    let decoded = destination;
    try {
      decoded = decodeURI(destination);
    } catch {
      // A destination that is not valid percent-encoding is read as written.
    }
    if (!databases.has(normalizeVaultPath(joinVaultPath(folder, decoded)))) return whole;
    count++;
    return `${open}${destination.slice(0, -'.csv'.length)}.md`;
  });
  return { body: out, count };
}

export function importNotionExport(files: ChosenFiles): ImportBundle {
  const bundle = emptyImportBundle();
  const databases = new Set<string>();
  const folders = new FolderCount();
  let rewritten = 0;
  for (const [raw, bytes] of files) {
    if (isArchiveLitter(raw)) continue;
    const path = admittedPath(stripNotionIds(raw).text);
    if (path === null) continue;
    folders.add(path);
    if (isImportableNote(path)) {
      const cleaned = cleanPageText(decodeImportText(bytes));
      rewritten += cleaned.count;
      bundle.notes.push({ relativePath: asNotePath(path), body: cleaned.text });
    } else if (/\.csv$/i.test(path)) {
      const name = baseNameOf(path).slice(0, -'.csv'.length);
      const table = csvToMarkdownTable(parseCsv(decodeImportText(bytes)));
      bundle.notes.push({ relativePath: `${path.slice(0, -'.csv'.length)}.md`, body: `# ${name}\n\n${table}\n` });
      bundle.warnings.push(`${path}: база Notion перенесена как markdown-таблица`);
      databases.add(path);
    } else bundle.assets.push({ relativePath: path, data: bytes });
  }
  if (databases.size > 0) {
    for (const note of bundle.notes) {
      const linked = linkDatabases(note.body, parentPathOf(note.relativePath), databases);
      note.body = linked.body;
      rewritten += linked.count;
    }
  }
  bundle.folders = folders.size;
  bundle.linksRewritten = rewritten;
  return bundle;
}
