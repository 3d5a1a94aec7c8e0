/** The summary of a note's text that the store builds its record from. */
import { splitFrontmatter } from './frontmatter';
import { codeRanges, extractLinks, extractTags, extractWikiLinks, hasTasks, linkFlags } from './links';
import { plainText, snippetOf, stripMarkdown } from './plain';
import { countWords } from './text';
import { splitTitle } from './title';
import type { NoteSummary } from './types';

export function summarizeNote(text: string): NoteSummary {
  const { frontmatter, body } = splitFrontmatter(text);
  const code = codeRanges(body);
  const wikiLinks = extractWikiLinks(body, code);
  const links = extractLinks(body, code);
  const titled = splitTitle(body);
  const flags = linkFlags(links, wikiLinks.length);
  let plain: string | null = null;
  return {
    title: stripMarkdown(titled.title).trim(),
    snippet: snippetOf(titled.body),
    tags: extractTags(body, code),
    wikiLinks,
    links,
    hasImage: flags.hasImage,
    hasFile: flags.hasFile,
    hasTodo: hasTasks(body),
    hasLink: flags.hasLink,
    wordCount: countWords(body),
    frontmatter,
    body,
    get plain(): string {
      if (plain === null) plain = plainText(body);
      return plain;
    },
  };
}
