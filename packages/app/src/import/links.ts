/** Links of imported notes following the names the notes and attachments got in the vault. */
import { MarkdownLinkReader, extractLinks, extractWikiLinks, hasUrlScheme, normalizeTerm } from '../model';
import { pathKey } from '../notes';
import { joinVaultPath } from '../vault';

function stemKey(target: string): string {
  const bare = target.trim().replace(/\.md$/i, '');
  return normalizeTerm(bare.slice(bare.lastIndexOf('/') + 1));
}

/**
 * Every wiki link whose target (without ".md", letter case and "ё" aside) is a renamed stem, or
 * whose last path segment is one, points to the new stem, anchor and alias kept. All renames are
 * applied in one pass: a link takes the rename of its own target only, never that of the name it
 * was just given (a → "a 2" while another "a 2" became "a 2 2"). Answers the number of links whose
 * target text changed.
 */
export function rewriteImportedLinks(body: string, renames: ReadonlyMap<string, string>): { body: string; rewritten: number } {
  if (renames.size === 0 || !body.includes('[[')) return { body, rewritten: 0 };
  const byKey = new Map<string, string>();
  for (const [from, to] of renames) byKey.set(normalizeTerm(from), to);
  const parts: string[] = [];
  let at = 0;
  let rewritten = 0;
  for (const link of extractWikiLinks(body)) {
    const to = byKey.get(stemKey(link.target));
    if (to === undefined) continue;
    let text = `[[${to}`;
    if (link.anchor !== undefined) text += `#${link.anchor}`;
    if (link.alias !== undefined) text += `|${link.alias}`;
    text += ']]';
    if (link.target !== to) rewritten++;
    parts.push(body.slice(at, link.start), text);
    at = link.end;
  }
  if (parts.length === 0) return { body, rewritten: 0 };
  parts.push(body.slice(at));
  return { body: parts.join(''), rewritten };
}

/** The destination with its last path segment replaced, written the way the destination was. */
function renamedDestination(destination: string, name: string): string {
  const slash = destination.lastIndexOf('/');
  const encoded = /%[0-9A-Fa-f]{2}/.test(destination.slice(slash + 1));
  return destination.slice(0, slash + 1) + (encoded ? encodeURI(name) : name);
}

/**
 * Markdown links and images, and wiki embeds, of an imported note that name an attachment of the
 * import which got a numbered name (because the vault holds other bytes under its own) point to
 * that name. `renames` maps the `pathKey` of the attachment's bundle path to its new file name;
 * a link is read relative to the note's bundle folder, or else from the bundle's top.
 */
export function rewriteAttachmentLinks(
  body: string,
  noteFolder: string,
  renames: ReadonlyMap<string, string>,
): { body: string; rewritten: number } {
  if (renames.size === 0) return { body, rewritten: 0 };
  const byName = new Map<string, string>();
  for (const [key, to] of renames) byName.set(key.slice(key.lastIndexOf('/') + 1), to);
  const renamed = (url: string): string | undefined => {
    const bare = url.replace(/[?#].*$/, '').trim();
    if (bare === '' || hasUrlScheme(bare) || bare.startsWith('/')) return undefined;
    return renames.get(pathKey(joinVaultPath(noteFolder, bare))) ?? renames.get(pathKey(bare));
  };
  const edits: { start: number; end: number; text: string }[] = [];
  const reader = new MarkdownLinkReader(body);
  for (const link of extractLinks(body)) {
    const to = renamed(link.url);
    if (to === undefined) continue;
    const at = reader.at(link.image ? link.start + 1 : link.start);
    if (at === null) continue;
    const start = body.indexOf(at.destination, at.textEnd + 2);
    if (start < 0) continue;
    edits.push({ start, end: start + at.destination.length, text: renamedDestination(at.destination, to) });
  }
  for (const link of extractWikiLinks(body)) {
    // A wiki embed names the file alone ("![[photo.jpg]]"): it follows an attachment of that name.
    if (body.charCodeAt(link.start - 1) !== 0x21) continue;
    const target = link.target.slice(link.target.lastIndexOf('/') + 1);
    const to = renamed(link.target) ?? byName.get(pathKey(target));
    if (to === undefined) continue;
    let text = `[[${link.target.slice(0, link.target.lastIndexOf('/') + 1)}${to}`;
    if (link.anchor !== undefined) text += `#${link.anchor}`;
    if (link.alias !== undefined) text += `|${link.alias}`;
    edits.push({ start: link.start, end: link.end, text: `${text}]]` });
  }
  if (edits.length === 0) return { body, rewritten: 0 };
  edits.sort((a, b) => a.start - b.start);
  const parts: string[] = [];
  let at = 0;
  for (const edit of edits) {
    if (edit.start < at) continue;
    parts.push(body.slice(at, edit.start), edit.text);
    at = edit.end;
  }
  parts.push(body.slice(at));
  return { body: parts.join(''), rewritten: edits.length };
}
