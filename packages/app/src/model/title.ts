/** The title of a note: its first level-one heading. */
import { joinFrontmatter, splitFrontmatter } from './frontmatter';
import { stripMarkdown } from './plain';

export interface SplitTitle {
  title: string;
  body: string;
}

const TITLE_LINE = /^#[ \t]+(.*)$/s;

/** Removes leading lines that are blank after trimming. */
function dropLeadingBlankLines(text: string): string {
  let start = 0;
  for (;;) {
    const nl = text.indexOf('\n', start);
    const line = nl < 0 ? text.slice(start) : text.slice(start, nl);
    if (line.trim() !== '') return text.slice(start);
    if (nl < 0) return '';
    start = nl + 1;
  }
}

/** The body's title line and the rest: the title, and the rest of the note without it. */
function findTitle(body: string): { title: string; rest: string } | null {
  let start = 0;
  for (;;) {
    const nl = body.indexOf('\n', start);
    const line = (nl < 0 ? body.slice(start) : body.slice(start, nl)).trim();
    if (line !== '') {
      const match = TITLE_LINE.exec(line);
      if (match === null) return null;
      return { title: match[1].trim(), rest: nl < 0 ? '' : dropLeadingBlankLines(body.slice(nl + 1)) };
    }
    if (nl < 0) return null;
    start = nl + 1;
  }
}

/** Parts a note into its title and the rest; without a title the text comes back unchanged. */
export function splitTitle(text: string): SplitTitle {
  const { frontmatter, body } = splitFrontmatter(text);
  const found = findTitle(body);
  if (found === null) return { title: '', body: text };
  return { title: found.title, body: frontmatter ? joinFrontmatter(frontmatter, found.rest) : found.rest };
}

/** Joins a title back in front of the body, after the front matter. */
export function applyTitle(title: string, text: string): string {
  const { frontmatter, body } = splitFrontmatter(text);
  const clean = title.trim();
  if (clean === '') return joinFrontmatter(frontmatter, body);
  const rest = body.replace(/^[\r\n]+/, '');
  const titled = rest === '' ? `# ${clean}\n` : `# ${clean}\n\n${rest}`;
  return joinFrontmatter(frontmatter, titled);
}

/** The title as plain text. */
export function displayTitle(body: string): string {
  return stripMarkdown(splitTitle(body).title).trim();
}
