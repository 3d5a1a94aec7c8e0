/** Rewriting the wiki links of a note when the note they point to is renamed. */
import { extractWikiLinks, normalizeTerm } from '../model';
import { normalizeVaultPath } from '../vault';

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
