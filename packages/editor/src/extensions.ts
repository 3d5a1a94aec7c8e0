import { history } from '@codemirror/commands';
import type { LanguageDescription } from '@codemirror/language';
import { syntaxHighlighting } from '@codemirror/language';
import { EditorState, type Extension } from '@codemirror/state';
import { drawSelection, dropCursor, EditorView, placeholder } from '@codemirror/view';
import { autosavePlugin } from './autosave';
import { collapsedSections } from './collapsed';
import { defaultEditorRuntime, editorRuntime, type EditorRuntime } from './runtime';
import { defaultEditorStrings, editorStrings, type EditorStrings } from './strings';
import { editorModeField, livePreview } from './preview';
import { noteMarkdown } from './syntax';
import { editorBaseTheme } from './theme/base-theme';
import { noteHighlightStyle } from './theme/highlight-style';
import { defaultTypography, typographyExtension, type EditorTypography } from './typography';

export interface EditorOptions {
  runtime?: EditorRuntime;
  strings?: EditorStrings;
  typography?: EditorTypography;
  moveDoneToBottom?: boolean;
  codeLanguages?: readonly LanguageDescription[];
  readOnly?: boolean;
}

/**
 * The note editor's whole extension list. The order is a contract: it decides facet precedence and
 * which handler sees an event first, so every entry keeps its place, including the empty ones that
 * features still to come (named beside them) will fill.
 */
export function noteEditorExtensions(options: EditorOptions = {}): Extension[] {
  const strings = options.strings ?? defaultEditorStrings;
  return [
    /* 1 */ editorRuntime.of(options.runtime ?? defaultEditorRuntime),
    /* 2 */ editorStrings.of(strings),
    /* 3 */ editorBaseTheme,
    /* 4 */ typographyExtension(options.typography ?? defaultTypography),
    /* 5 */ [], // the move-done setting, with task handling
    /* 6 */ editorModeField,
    /* 7 */ noteMarkdown(options.codeLanguages ? { codeLanguages: options.codeLanguages } : {}),
    /* 8 */ syntaxHighlighting(noteHighlightStyle),
    /* 9 */ livePreview,
    /* 10 */ collapsedSections,
    /* 11 */ [], // table formatting on leaving a table, with tables
    /* 12 */ [], // pointer handling of the preview, with task handling
    /* 13 */ [], // the typing input rules, with block separation
    /* 14 */ [], // the block separator filter, with block separation
    /* 15 */ [], // the paste handler, with paste
    /* 16 */ [], // a click below the end, with task handling
    /* 17 */ [], // the search configuration and its panel, with find and replace
    /* 18 */ [], // focus mode, with focus mode
    /* 19 */ autosavePlugin,
    /* 20 */ [], // completion of tags and wiki links, with completion
    /* 21 */ history(),
    /* 22 */ EditorView.lineWrapping,
    /* 23 */ drawSelection(),
    /* 24 */ dropCursor(),
    /* 25 */ placeholder(strings.editor.placeholder),
    /* 26 */ EditorState.readOnly.of(options.readOnly ?? false),
    /* 27 */ [], // the editor keymap at high precedence, with the editor commands
    /* 28 */ [], // the base keymap, with the editor commands
  ];
}
