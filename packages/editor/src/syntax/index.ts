export { CODE_LANGUAGE_NAMES, codeBlockLanguages } from './code-languages';
export { footnoteRefSyntax } from './footnote-ref';
export { highlightSyntax } from './highlight';
export { mathSyntax } from './math';
export { noteMarkdown, noteSyntaxExtensions, type NoteMarkdownOptions } from './note-markdown';
export { tagSyntax } from './tag';
export { wikiLinkSyntax } from './wiki-link';
export { WHOLE_TREE_BOUND_MS, WHOLE_TREE_REPEAT_MS, WHOLE_TREE_SLICE_MS, wholeSyntaxTree, wholeTreeCompletion } from './whole-tree';
