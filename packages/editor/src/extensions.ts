import { history } from '@codemirror/commands';
import type { LanguageDescription } from '@codemirror/language';
import { syntaxHighlighting } from '@codemirror/language';
import { EditorState, Prec, type Extension } from '@codemirror/state';
import { drawSelection, dropCursor, EditorView, keymap, placeholder } from '@codemirror/view';
import { autosavePlugin } from './autosave';
import { blockSeparatorFilter } from './blocks';
import { clickBelowEnd, previewClickHandler } from './clicks';
import { baseKeymap, editorKeymap } from './commands';
import { noteCompletion } from './completion';
import { findAndReplace } from './find';
import { focusMode } from './focus-mode';
import { inputRules } from './input-rules';
import { pasteHandling } from './paste';
import { collapsedSections } from './collapsed';
import { defaultEditorRuntime, editorRuntime, type EditorRuntime } from './runtime';
import { defaultEditorStrings, editorStrings, type EditorStrings } from './strings';
import { editorModeField, livePreview } from './preview';
import { noteMarkdown, wholeSyntaxTree } from './syntax';
import { tableEditing } from './tables';
import { editorBaseTheme } from './theme/base-theme';
import { moveDoneSetting } from './tasks';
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
    /* 5 */ moveDoneSetting(options.moveDoneToBottom ?? false),
    /* 6 */ editorModeField,
    /* 7 */ [noteMarkdown(options.codeLanguages ? { codeLanguages: options.codeLanguages } : {}), wholeSyntaxTree],
    /* 8 */ syntaxHighlighting(noteHighlightStyle),
    /* 9 */ livePreview,
    /* 10 */ collapsedSections,
    /* 11 */ tableEditing,
    /* 12 */ previewClickHandler,
    /* 13 */ inputRules,
    /* 14 */ blockSeparatorFilter,
    /* 15 */ pasteHandling,
    /* 16 */ clickBelowEnd,
    /* 17 */ findAndReplace,
    /* 18 */ focusMode,
    /* 19 */ autosavePlugin,
    /* 20 */ noteCompletion,
    /* 21 */ history(),
    /* 22 */ EditorView.lineWrapping,
    /* 23 */ drawSelection(),
    /* 24 */ dropCursor(),
    /* 25 */ placeholder(strings.editor.placeholder),
    /* 26 */ EditorState.readOnly.of(options.readOnly ?? false),
    /* 27 */ Prec.high(keymap.of(editorKeymap)),
    /* 28 */ keymap.of(baseKeymap),
  ];
}
