/** Wiki links of imported notes following the names the notes got in the vault. */
import { extractWikiLinks, normalizeTerm } from '../model';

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
