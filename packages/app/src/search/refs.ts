/** Link keys: how notes name each other through wiki links and relative Markdown links. */
import type { LinkRef, NoteRecord, WikiLinkRef } from '../model';
import { codeRanges, extractLinks, extractWikiLinks, hasUrlScheme, normalizeTerm, splitFrontmatter } from '../model';
import { joinVaultPath, normalizeVaultPath, noteStemOf, parentPathOf } from '../vault';
import type { IndexInput } from './types';

function withoutNoteEnding(path: string): string {
  if (path.endsWith('.md.enc')) return path.slice(0, -'.md.enc'.length);
  if (path.endsWith('.md')) return path.slice(0, -'.md'.length);
  return path;
}

/** The three names by which links reach a note, each as a key: its title, its file stem, its path without ending. */
export interface NoteNameKeys {
  title: string;
  stem: string;
  path: string;
}

export function noteNameKeysOf(record: Pick<NoteRecord, 'title' | 'path'>): NoteNameKeys {
  return {
    title: normalizeTerm(record.title),
    stem: normalizeTerm(noteStemOf(record.path)),
    path: normalizeTerm(withoutNoteEnding(record.path)),
  };
}

/** The keys by which other notes can link to a note: its title, its file stem and its path without ending. */
export function refKeysOf(record: Pick<NoteRecord, 'title' | 'path'>): string[] {
  const { title, stem, path } = noteNameKeysOf(record);
  return [...new Set([title, stem, path].filter((key) => key !== ''))];
}

/** The keys a wiki link's target asks for: the target without a final ".md", as written and as a vault path. */
export function wikiTargetKeys(target: string): string[] {
  const bare = /\.md$/i.test(target) ? target.slice(0, -3) : target;
  return [...new Set([normalizeTerm(bare), normalizeTerm(normalizeVaultPath(bare))].filter((key) => key !== ''))];
}

/**
 * The note file a Markdown link names, as a path relative to the linking note: the url without its
 * fragment, percent escapes read. Null for web and mail addresses, anchors of the same note and
 * links to files that are no notes.
 */
export function markdownLinkNoteFile(url: string): string | null {
  if (url === '' || hasUrlScheme(url) || url.startsWith('#')) return null;
  const hash = url.indexOf('#');
  let file = hash < 0 ? url : url.slice(0, hash);
  if (file.includes('%')) {
    try {
      file = decodeURIComponent(file);
    } catch {
      // A stray "%" is read as written.
    }
  }
  return /\.md$/i.test(file) ? file : null;
}

/** The paths a relative link's note file may have, in the order they are tried: from the linking note's folder, then from the vault root. */
export function markdownLinkPaths(fromPath: string, file: string): string[] {
  return [...new Set([joinVaultPath(parentPathOf(fromPath), file), normalizeVaultPath(file)])];
}

/** The key of a note path as links name it: without ".md", as `refKeysOf` keys a note's path. */
export function notePathKey(path: string): string {
  return normalizeTerm(path.replace(/\.md$/i, ''));
}

/** The keys a note links to, from already extracted links of its body. */
export function outRefsFromLinks(path: string, wikiLinks: readonly WikiLinkRef[], links: readonly LinkRef[]): string[] {
  const keys = new Set<string>();
  const add = (key: string) => {
    if (key !== '') keys.add(key);
  };
  for (const link of wikiLinks) for (const key of wikiTargetKeys(link.target)) add(key);
  for (const link of links) {
    const file = markdownLinkNoteFile(link.url);
    if (file === null) continue;
    add(notePathKey(joinVaultPath(parentPathOf(path), file)));
    add(normalizeTerm(noteStemOf(file)));
  }
  return [...keys];
}

/** The keys a note at a path links to, from its body (the text after its front matter). */
export function outRefsOfBody(path: string, body: string): string[] {
  if (!body.includes('[')) return [];
  const code = codeRanges(body);
  return outRefsFromLinks(path, extractWikiLinks(body, code), extractLinks(body, code));
}

/** The keys a note at a path links to, from its whole text. */
export function outRefsOf(path: string, text: string): string[] {
  return outRefsOfBody(path, splitFrontmatter(text).body);
}

/** The index's input of a note from its summary: the plain text and links the summary found already. */
export function indexInputOf(
  path: string,
  summary: { body: string; plain: string; wikiLinks: readonly WikiLinkRef[]; links: readonly LinkRef[] },
): IndexInput {
  // Keys come only from links, and every link has a "[" (as `outRefsOfBody` knows).
  const outRefs = summary.body.includes('[') ? outRefsFromLinks(path, summary.wikiLinks, summary.links) : [];
  // The plain text is made only when the index takes the note (a record may never go into it).
  return {
    get plain() {
      return summary.plain;
    },
    outRefs,
  };
}
