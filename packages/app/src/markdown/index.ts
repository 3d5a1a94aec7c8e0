export type { MarkdownBlock, MarkdownInline, MarkdownListItem } from './types';
export { parseInlineMarkdown } from './inline';
export { parseBlockMarkdown } from './blocks';
export { renderPlainText, linkLabel, cleanInlineText } from './render';
export type { PlainTextFlavour, RenderPlainTextOptions } from './render';
