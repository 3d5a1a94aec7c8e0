import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import type { LanguageDescription, LanguageSupport } from '@codemirror/language';
import type { MarkdownConfig } from '@lezer/markdown';
import { codeBlockLanguages } from './code-languages';
import { footnoteRefSyntax } from './footnote-ref';
import { highlightSyntax } from './highlight';
import { mathSyntax } from './math';
import { tagSyntax } from './tag';
import { wikiLinkSyntax } from './wiki-link';

/** The app's own inline constructs, in the order their parsers are added. */
export const noteSyntaxExtensions: readonly MarkdownConfig[] = [highlightSyntax, wikiLinkSyntax, footnoteRefSyntax, tagSyntax, mathSyntax];

export interface NoteMarkdownOptions {
  codeLanguages?: readonly LanguageDescription[];
}

/**
 * The note dialect: CommonMark with the GitHub tables, task lists, strikethrough and bare autolinks,
 * sub- and superscript, emoji shortcodes and the app's own constructs. The library's Markdown keys
 * stay off (the editor brings its own) and a pasted URL never turns the selection into a link.
 */
export function noteMarkdown(options: NoteMarkdownOptions = {}): LanguageSupport {
  return markdown({
    base: markdownLanguage,
    extensions: [...noteSyntaxExtensions],
    codeLanguages: [...(options.codeLanguages ?? codeBlockLanguages)],
    addKeymap: false,
    pasteURLAsLink: false,
  });
}
