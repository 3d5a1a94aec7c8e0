// A page that mounts the note editor on the fixture note (or a text handed in), for the browser
// tests and the keystroke bench. Query: theme (paper | graphite); mode (simple | pro, "pro" when absent);
// typewriter=1 turns the typewriter preference on; controls=1 puts a button after the editor, where the focus goes when it leaves the editor; editor=stock
// mounts a plain CodeMirror view with the library's Markdown and default highlighting instead, as the
// bench's baseline (with stockKeys=1 also with CodeMirror's default keys, with tools=1 also its own
// search panel and completion over the same tags and titles). The editor's calls to its host are recorded in `__calls`; wiki titles that exist are
// those of `__wikiTitles`; attachments resolve to the URLs of `__attachments`. Completion offers the
// tags of `__tags` and the notes of `__notes`, picked as the note screen picks them; the time of the
// first such question after `__asked` is set to null is kept in `__asked`.
import { autocompletion, type CompletionContext } from '@codemirror/autocomplete';
import { markdown, markdownLanguage } from '@codemirror/lang-markdown';
import { defaultHighlightStyle, syntaxHighlighting, syntaxTree } from '@codemirror/language';
import { defaultKeymap } from '@codemirror/commands';
import { search, searchKeymap } from '@codemirror/search';
import { drawSelection, EditorView, keymap } from '@codemirror/view';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../../ui/src/tokens.css';
import { NoteEditor, type NoteCandidate, type NoteEditorHandle, type TagCount } from '../../src';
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
  __tags?: TagCount[];
  __notes?: NoteCandidate[];
  __asked: number | null;
};
const fill = page.__editorDoc !== undefined;
const value = page.__editorDoc ?? fixtureNote;
page.__changes = 0;
page.__calls = [];
const record =
  (name: string) =>
  (...args: unknown[]) =>
    void page.__calls.push([name, ...args]);
page.__asked = 0;
const asked = () => void (page.__asked ??= performance.now());
// As the note screen answers: at most 8 tags starting with the prefix, at most 8 notes whose title
// holds the query ignoring case, in the vault's order.
const tagCandidates = (prefix: string): TagCount[] => {
  asked();
  return (page.__tags ?? []).filter((entry) => entry.tag.startsWith(prefix)).slice(0, 8);
};
const noteCandidates = (query: string): NoteCandidate[] => {
  asked();
  const needle = query.toLocaleLowerCase();
  return (page.__notes ?? []).filter((note) => note.title.toLocaleLowerCase().includes(needle)).slice(0, 8);
};
// The baseline's completion: CodeMirror's own filtering over every tag and title.
const stockCompletion = (context: CompletionContext) => {
  const tag = context.matchBefore(/#[\p{L}\p{N}_/-]*$/u);
  if (tag) {
    asked();
    return { from: tag.from, options: (page.__tags ?? []).map((entry) => ({ label: `#${entry.tag}`, detail: String(entry.count) })), validFor: /^#[\p{L}\p{N}_/-]*$/u };
  }
  const wiki = context.matchBefore(/\[\[[^\]\n|]*$/);
  if (!wiki) return null;
  asked();
  return { from: wiki.from + 2, options: (page.__notes ?? []).map((note) => ({ label: note.title, detail: note.path })), validFor: /^[^\]\n|]*$/ };
};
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
  if (params.get('tools') === '1') extensions.push(search({ top: true }), keymap.of(searchKeymap), autocompletion({ override: [stockCompletion], icons: false }));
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
        onEdit={() => void page.__changes++}
        onOpenWikiLink={record('openWikiLink')}
        onCreateNote={record('createNote')}
        onOpenTag={record('openTag')}
        onOpenAttachment={record('openAttachment')}
        resolveAttachment={(path) => page.__attachments?.[path] ?? null}
        attachmentSize={(path) => (page.__attachments?.[path] ? '4 КБ' : '')}
        tags={tagCandidates}
        notes={noteCandidates}
        wikiExists={(title) => (page.__wikiTitles ?? []).some((known) => known.toLowerCase() === title.toLowerCase())}
        style={fill ? { height: '100vh' } : undefined}
        className="editor-host"
      />
      {params.get('controls') === '1' && <button id="after">after</button>}
    </StrictMode>,
  );
}
