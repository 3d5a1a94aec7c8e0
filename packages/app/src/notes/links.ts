/** Rewriting the links of a note when the note they point to is renamed or moved. */
import { MarkdownLinkReader, extractLinks, extractWikiLinks, markdownLinkTarget, normalizeTerm } from '../model';
import { markdownLinkNoteFile, markdownLinkPaths, notePathKey } from '../search/refs';
import { normalizeVaultPath, parentPathOf } from '../vault';

function withoutMd(target: string): string {
  return /\.md$/i.test(target) ? target.slice(0, -3) : target;
}

function linkKey(target: string): string {
  return normalizeTerm(normalizeVaultPath(withoutMd(target.trim())));
}

/**
 * Rewrites every wiki link of the text that points to the old target to the new
 * stem, keeping anchor and alias; null when no link matches. The old target is
 * the renamed note's path without its ending (or its bare stem). A bare link
 * matches by the stem; a link written with a folder path matches only when the
 * whole path is the old target's, so links to another note of the same stem in
 * another folder stay as they are. A matching link loses its folder path.
 */
export function rewriteWikiLinks(text: string, oldTarget: string, newStem: string): string | null {
  const key = linkKey(oldTarget);
  if (key === '') return null;
  const stemKey = key.slice(key.lastIndexOf('/') + 1);
  const links = extractWikiLinks(text).filter((link) => {
    const target = linkKey(link.target);
    if (target === '') return false;
    return target.includes('/') ? target === key : target === stemKey;
  });
  if (links.length === 0) return null;
  let out = '';
  let at = 0;
  for (const link of links) {
    out += text.slice(at, link.start);
    out += `[[${newStem}`;
    if (link.anchor !== undefined) out += `#${link.anchor}`;
    if (link.alias !== undefined) out += `|${link.alias}`;
    out += ']]';
    at = link.end;
  }
  return out + text.slice(at);
}

/** The path from a folder to a vault path, with ".." for each folder to climb. */
function relativeTo(folder: string, path: string): string {
  const from = folder === '' ? [] : folder.split('/');
  const to = path.split('/');
  let common = 0;
  while (common < from.length && common < to.length - 1 && from[common] === to[common]) common++;
  return [...from.slice(common).map(() => '..'), ...to.slice(common)].join('/');
}

/** Characters a percent-escaped destination keeps as they are (besides the "/" between segments). */
const KEPT_ASCII = /[A-Za-z0-9\-_.~!$&'*+,;=@]/;

/** The path percent-escaped, segment by segment; letters beyond ASCII stay unless `allChars`. */
function escapePath(path: string, allChars: boolean): string {
  let out = '';
  for (const char of path) {
    if (char === '/' || KEPT_ASCII.test(char) || (!allChars && char.codePointAt(0)! > 0x7f)) out += char;
    else out += encodeURIComponent(char).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
  }
  return out;
}

/**
 * Rewrites every relative Markdown link of the note at `linkingPath` that opens the note at `from`
 * (as a link opens one: from the linking note's folder, else from the vault root) so that it opens
 * `to`; null when no link matches. A link written from the linking note's folder stays relative to
 * it, one written from the root stays a root path; the fragment is kept, and so is the form of the
 * destination: percent escapes where the old one had them (letters beyond ASCII escaped only where
 * the old one escaped them), angle brackets where it had them or the new name needs them.
 * `isNote` tells whether a note is at a path: a link whose first reading names another note is not
 * the renamed note's. `linkingPathAfter` is where the linking note will be once a folder move it is
 * part of is done: a link between two notes moved together then stays as it is.
 */
export function rewriteMarkdownLinks(
  text: string,
  linkingPath: string,
  from: string,
  to: string,
  isNote: (path: string) => boolean,
  linkingPathAfter: string = linkingPath,
): string | null {
  if (!text.includes('](')) return null;
  const fromKey = notePathKey(normalizeVaultPath(from));
  const target = normalizeVaultPath(to);
  const folder = parentPathOf(linkingPathAfter);
  const reader = new MarkdownLinkReader(text);
  let out = '';
  let at = 0;
  for (const link of extractLinks(text)) {
    const file = markdownLinkNoteFile(link.url.trim());
    if (file === null) continue;
    const [own, root] = markdownLinkPaths(linkingPath, file);
    let relative: boolean;
    if (notePathKey(own) === fromKey) relative = true;
    else if (isNote(own) || root === undefined || notePathKey(root) !== fromKey) continue;
    else relative = false;
    const bracket = link.image ? link.start + 1 : link.start;
    const found = reader.at(bracket);
    if (found === null) continue;
    const angled = text.charCodeAt(found.textEnd + 2) === 0x3c;
    const start = found.textEnd + 2 + (angled ? 1 : 0);
    const written = found.destination;
    const hash = written.indexOf('#');
    const oldFile = hash < 0 ? written : written.slice(0, hash);
    const fragment = hash < 0 ? '' : written.slice(hash);
    let path = relative ? relativeTo(folder, target) : target;
    if (relative && /^\.\//.test(oldFile.trimStart()) && !path.startsWith('../')) path = `./${path}`;
    const escaped = /%[0-9A-Fa-f]{2}/.test(oldFile);
    const destination = escaped ? `${escapePath(path, /%[89A-Fa-f][0-9A-Fa-f]/.test(oldFile))}${fragment}` : `${path}${fragment}`;
    if (destination === written) continue;
    out += text.slice(at, start);
    out += angled ? destination : markdownLinkTarget(destination);
    at = start + written.length;
  }
  return at > 0 ? out + text.slice(at) : null;
}
