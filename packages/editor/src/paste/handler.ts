import { EditorSelection, type Extension } from '@codemirror/state';
import { EditorView, type Command } from '@codemirror/view';
import { endsWithClosingFence, startsBlockAfterParagraph } from '../blocks';
import { editorCommandProviders } from '../commands';
import { editorRuntime } from '../runtime';
import { htmlToMarkdown } from './html-to-markdown';

const ARM_MS = 600;
const LINK = /^(?:(?:https?|obsidian|pernoka):\/\/|mailto:)\S+$/i;

/** Until when the next paste is plain text; one arm for every editor of the page. */
let plainUntil = 0;

/** paste.plain: arms a plain paste and leaves the key to the system's own paste. */
export const pastePlain: Command = () => {
  plainUntil = Date.now() + ARM_MS;
  return false;
};

/**
 * Inserts `text` at every selection range, with a line break before it where it would otherwise
 * join the paragraph above and one after a closing fence that text after the cursor would follow.
 */
export function insertPasted(view: EditorView, text: string): void {
  const { state } = view;
  view.dispatch(
    state.changeByRange((range) => {
      const line = state.doc.lineAt(range.from);
      const prefix = range.from === line.from && startsBlockAfterParagraph(state, line.number, text) ? '\n' : '';
      const suffix = range.to !== line.to && endsWithClosingFence(text) ? '\n' : '';
      const insert = prefix + text + suffix;
      return { changes: { from: range.from, to: range.to, insert }, range: EditorSelection.cursor(range.from + insert.length) };
    }),
    { userEvent: 'input.paste', scrollIntoView: true },
  );
}

function imageOf(data: DataTransfer): File | null {
  for (const file of Array.from(data.files)) if (file.type.startsWith('image/')) return file;
  for (const item of Array.from(data.items)) {
    if (item.kind === 'file' && item.type.startsWith('image/')) {
      const file = item.getAsFile();
      if (file) return file;
    }
  }
  return null;
}

/** Decides one paste; true when the editor took it. */
export function handlePaste(view: EditorView, data: DataTransfer | null): boolean {
  if (!data) return false;
  const armed = Date.now() < plainUntil;
  plainUntil = 0;

  const image = imageOf(data);
  if (image) {
    void view.state
      .facet(editorRuntime)
      .pasteImage(image)
      .then((target) => {
        // The reference goes where the selection is once the attachment is stored.
        if (target !== null && view.dom.isConnected) insertPasted(view, `![](${target})`);
      });
    return true;
  }

  const plain = data.getData('text/plain');
  const main = view.state.selection.main;
  if (!armed && plain !== '' && LINK.test(plain.trim()) && !main.empty) {
    const insert = `[${view.state.sliceDoc(main.from, main.to)}](${plain.trim()})`;
    view.dispatch({
      changes: { from: main.from, to: main.to, insert },
      selection: EditorSelection.cursor(main.from + insert.length),
      userEvent: 'input.paste',
      scrollIntoView: true,
    });
    return true;
  }

  if (armed) {
    if (plain === '') return false;
    insertPasted(view, plain);
    return true;
  }

  const html = data.getData('text/html');
  if (html !== '') {
    const markdown = htmlToMarkdown(html);
    if (markdown !== '' && markdown !== plain.trim()) {
      insertPasted(view, markdown);
      return true;
    }
  }

  if (plain !== '') {
    const line = view.state.doc.lineAt(main.from);
    if (startsBlockAfterParagraph(view.state, line.number, plain) || (main.to !== line.to && endsWithClosingFence(plain))) {
      insertPasted(view, plain);
      return true;
    }
  }
  return false;
}

/** The note editor's paste handler and its plain-paste command. */
export const pasteHandling: Extension = [
  EditorView.domEventHandlers({
    paste(event, view) {
      if (!handlePaste(view, event.clipboardData)) return false;
      event.preventDefault();
      return true;
    },
  }),
  editorCommandProviders.of({ pastePlain }),
];
