/**
 * The files a note's text uses, among a set of files: its Markdown links and images and its wiki
 * links and embeds as the note model reads them, and the pictures of its HTML image tags, each found
 * as the exports find the files a note names (from the vault's root, then from the note's folder; an
 * embed or an image also by its file name alone).
 */
import { referencedFile, type NoteReference, type VaultFiles } from '../../export/note-files';
import { scanTags } from '../../import/tags';
import { codeRanges, extractLinks, extractWikiLinks, splitFrontmatter } from '../../model';

const IMG: ReadonlySet<string> = new Set(['img']);

/** The `src` of an HTML tag, as a browser reads it: in double quotes, in single quotes or bare. */
const SRC = /\ssrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+))/i;

function srcOf(tagText: string): string | null {
  const match = SRC.exec(tagText);
  return match === null ? null : (match[1] ?? match[2] ?? match[3]);
}

/** What the text names that may be a file: every link, wiki link and HTML picture outside code. */
export function fileReferencesOf(text: string): NoteReference[] {
  const { body } = splitFrontmatter(text);
  const code = codeRanges(body);
  const out: NoteReference[] = [];
  for (const link of extractLinks(body, code)) out.push({ kind: link.image ? 'image' : 'link', value: link.url });
  for (const wiki of extractWikiLinks(body, code)) out.push({ kind: 'wiki', value: wiki.target });
  if (body.includes('<')) {
    for (const tag of scanTags(body, IMG)) {
      if (tag.closing || (code.size > 0 && code.contains(tag.start))) continue;
      const src = srcOf(tag.text);
      if (src !== null) out.push({ kind: 'image', value: src });
    }
  }
  return out;
}

/** The files of `files` that the text of the note at `noteFolder` uses. */
export function filesUsedBy(text: string, noteFolder: string, files: VaultFiles): string[] {
  const used: string[] = [];
  for (const reference of fileReferencesOf(text)) {
    const file = referencedFile(files, reference, noteFolder);
    if (file !== null) used.push(file);
  }
  return used;
}
