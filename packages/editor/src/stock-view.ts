import { defaultKeymap } from '@codemirror/commands';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { defaultHighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { drawSelection, EditorView, keymap } from '@codemirror/view';

/**
 * A CodeMirror view with the library's own Markdown, default highlighting and default keys, none of
 * the note editor's extensions: the floor the note editor's keystrokes are measured against in the
 * same web view.
 */
export function mountStockEditor(parent: HTMLElement, doc: string): EditorView {
  return new EditorView({
    doc,
    parent,
    extensions: [markdown({ base: markdownLanguage }), syntaxHighlighting(defaultHighlightStyle), EditorView.lineWrapping, drawSelection(), keymap.of(defaultKeymap)],
  });
}
