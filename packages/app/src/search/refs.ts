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

/** The keys by which other notes can link to a note: its title, its file stem and its path without ending. */
export function refKeysOf(record: Pick<NoteRecord, 'title' | 'path'>): string[] {
  const keys = [normalizeTerm(record.title), normalizeTerm(noteStemOf(record.path)), normalizeTerm(withoutNoteEnding(record.path))];
  return [...new Set(keys.filter((key) => key !== ''))];
}

/** The keys a note links to, from already extracted links of its body. */
export function outRefsFromLinks(path: string, wikiLinks: readonly WikiLinkRef[], links: readonly LinkRef[]): string[] {
  const keys = new Set<string>();
  const add = (key: string) => {
    if (key !== '') keys.add(key);
  };
  for (const link of wikiLinks) {
    const target = /\.md$/i.test(link.target) ? link.target.slice(0, -3) : link.target;
    add(normalizeTerm(target));
    add(normalizeTerm(normalizeVaultPath(target)));
  }
  const folder = parentPathOf(path);
  for (const link of links) {
    const url = link.url;
    if (url === '' || hasUrlScheme(url) || url.startsWith('#')) continue;
    const hash = url.indexOf('#');
    const file = hash < 0 ? url : url.slice(0, hash);
    if (!/\.md$/i.test(file)) continue;
    add(normalizeTerm(joinVaultPath(folder, file).replace(/\.md$/i, '')));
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
