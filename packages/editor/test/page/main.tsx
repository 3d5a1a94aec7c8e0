// A page that mounts the note editor on the fixture note (or a text handed in), for the browser
// tests and the keystroke bench. Query: theme (paper | graphite); mode (simple | pro, "pro" when absent);
// typewriter=1 turns the typewriter preference on; controls=1 puts a button after the editor, where the focus goes when it leaves the editor; editor=stock
// mounts a plain CodeMirror view with the library's Markdown and default highlighting instead, as the
// bench's baseline (with stockKeys=1 also with CodeMirror's default keys). The editor's calls to its host are recorded in `__calls`; wiki titles that exist are
// those of `__wikiTitles`; attachments resolve to the URLs of `__attachments`.
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { defaultHighlightStyle, syntaxHighlighting, syntaxTree } from '@codemirror/language';
import { defaultKeymap } from '@codemirror/commands';
import { drawSelection, EditorView, keymap } from '@codemirror/view';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../ui/src/tokens.css';
import { NoteEditor, type NoteEditorHandle } from '../../src';
import { fixtureNote } from './fixture';

const params = new URLSearchParams(location.search);
document.documentElement.dataset.theme = params.get('theme') ?? 'paper';
document.body.style.margin = '0';
document.body.style.background = 'var(--bg)';

// A bench or test may hand in its own text before the page's scripts run.
const page = globalThis as unknown as {
  __editorDoc?: string;
  __editor: NoteEditorHandle | null;
  __changes: number;
  __parsedThroughView(): boolean;
  __calls: unknown[][];
  __wikiTitles?: string[];
  __attachments?: Record<string, string>;
};
const fill = page.__editorDoc !== undefined;
const value = page.__editorDoc ?? fixtureNote;
page.__changes = 0;
page.__calls = [];
const record =
  (name: string) =>
  (...args: unknown[]) =>
    void page.__calls.push([name, ...args]);
const mode = params.get('mode') === 'simple' ? 'simple' : 'pro';
// Whether the syntax tree covers the text up to the end of what is in view. (Code in stream-parsed
// languages below the view is left for later, so the parse as a whole may never count as finished.)
page.__parsedThroughView = () => {
  const view = page.__editor?.view;
  return view ? syntaxTree(view.state).length >= view.viewport.to : false;
};

if (params.get('editor') === 'stock') {
  const extensions = [markdown({ base: markdownLanguage }), syntaxHighlighting(defaultHighlightStyle), EditorView.lineWrapping, drawSelection()];
  if (params.get('stockKeys') === '1') extensions.push(keymap.of(defaultKeymap));
  const view = new EditorView({ doc: value, extensions, parent: document.getElementById('root')! });
  if (fill) view.dom.style.height = '100vh';
  page.__editor = { view, save: () => {}, focus: () => view.focus(), focusStart: () => view.focus() };
} else {
  createRoot(document.getElementById('root')!).render(
    <StrictMode>
      <NoteEditor
        value={value}
        mode={mode}
        moveDoneToBottom={params.get('moveDone') === '1'}
        typewriterScroll={params.get('typewriter') === '1'}
        ref={(handle) => void (page.__editor = handle)}
        onChange={() => void page.__changes++}
        onOpenWikiLink={record('openWikiLink')}
        onCreateNote={record('createNote')}
        onOpenTag={record('openTag')}
        onOpenAttachment={record('openAttachment')}
        resolveAttachment={(path) => page.__attachments?.[path] ?? null}
        attachmentSize={(path) => (page.__attachments?.[path] ? '4 КБ' : '')}
        wikiExists={(title) => (page.__wikiTitles ?? []).some((known) => known.toLowerCase() === title.toLowerCase())}
        style={fill ? { height: '100vh' } : undefined}
        className="editor-host"
      />
      {params.get('controls') === '1' && <button id="after">after</button>}
    </StrictMode>,
  );
}
