export type { MarkdownAlign, MarkdownBlock, MarkdownInline, MarkdownListItem } from './types';
export { parseInlineMarkdown } from './inline';
export { parseBlockMarkdown } from './blocks';
export { renderPlainText, linkLabel, cleanInlineText } from './render';
export type { PlainTextFlavour, RenderPlainTextOptions } from './render';
export { nestListItems } from './list-nesting';
export type { ListRun, NestedItem } from './list-nesting';
