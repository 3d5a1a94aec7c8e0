export type { NoteRecord, NoteSummary, WikiLinkRef, LinkRef, WordToken } from './types';
export {
  normalizeTerm,
  wordTokens,
  countWords,
  truncateAtWord,
  isoDate,
  escapeRegExp,
  ownerKeyOf,
  markdownLinkTarget,
  imageExtensions,
  isImagePath,
  hasUrlScheme,
} from './text';
export { Frontmatter, splitFrontmatter, joinFrontmatter, quickFrontmatterId } from './frontmatter';
export type { FrontmatterEntry, FrontmatterValue, SplitNote } from './frontmatter';
export { splitTitle, applyTitle, displayTitle } from './title';
export type { SplitTitle } from './title';
export { stripMarkdown, plainText, snippetOf } from './plain';
export {
  codeRanges,
  isFenceLineAt,
  extractTags,
  extractWikiLinks,
  extractLinks,
  hasTasks,
  localImagePaths,
  linkFlags,
  MarkdownLinkReader,
  wikiBracketRanges,
} from './links';
export type { LinkAt } from './links';
export { readWikiLinkAt } from './plain';
export { ForwardFinder, ForwardClassFinder, isWhitespaceCode } from './scan';
export { summarizeNote } from './summary';
export { RangeSet } from './scan';
