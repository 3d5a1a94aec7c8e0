export { CODE_LANGUAGE_NAMES, codeBlockLanguages } from './code-languages';
export { footnoteRefSyntax } from './footnote-ref';
export { highlightSyntax } from './highlight';
export { mathSyntax } from './math';
export { noteMarkdown, noteSyntaxExtensions, type NoteMarkdownOptions } from './note-markdown';
export { tagSyntax } from './tag';
export { wikiLinkSyntax } from './wiki-link';
