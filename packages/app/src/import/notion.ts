/** Notion's Markdown export (pages with id suffixes, databases as CSV) as an import bundle. */
import { baseNameOf } from '../vault';
import type { ChosenFiles } from './archives';
import { admittedPath, asNotePath, decodeImportText, emptyImportBundle, FolderCount, isArchiveLitter, isImportableNote, type ImportBundle } from './bundle';
import { csvToMarkdownTable, parseCsv } from './csv';

/**
 * White space and 32 hexadecimal digits before the end, a "." or a "/". A match starts only at
 * the first blank of a run, which keeps the search linear over long runs of blanks.
 */
const NOTION_ID_SUFFIX = /(?<!\s)\s+[0-9a-f]{32}(?=$|[./])/gi;

export function stripNotionIds(text: string): { text: string; count: number } {
  let count = 0;
  const out = text.replace(NOTION_ID_SUFFIX, () => {
    count++;
    return '';
  });
  return { text: out, count };
}

export function importNotionExport(files: ChosenFiles): ImportBundle {
  const bundle = emptyImportBundle();
  const folders = new FolderCount();
  let rewritten = 0;
  for (const [raw, bytes] of files) {
    if (isArchiveLitter(raw)) continue;
    const path = admittedPath(stripNotionIds(raw).text);
    if (path === null) continue;
    folders.add(path);
    if (isImportableNote(path)) {
      const cleaned = stripNotionIds(decodeImportText(bytes));
      rewritten += cleaned.count;
      bundle.notes.push({ relativePath: asNotePath(path), body: cleaned.text });
    } else if (/\.csv$/i.test(path)) {
      const name = baseNameOf(path).slice(0, -'.csv'.length);
      const table = csvToMarkdownTable(parseCsv(decodeImportText(bytes)));
      bundle.notes.push({ relativePath: `${path.slice(0, -'.csv'.length)}.md`, body: `# ${name}\n\n${table}\n` });
      bundle.warnings.push(`${path}: база Notion перенесена как markdown-таблица`);
    } else bundle.assets.push({ relativePath: path, data: bytes });
  }
  bundle.folders = folders.size;
  bundle.linksRewritten = rewritten;
  return bundle;
}
