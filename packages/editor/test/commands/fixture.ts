import { EditorSelection, EditorState, type Extension } from '@codemirror/state';
import { EditorView, type Command } from '@codemirror/view';
import '../jsdom-layout';
import { noteEditorExtensions, type EditorOptions } from '../../src/extensions';
import { setEditorMode, type EditorMode } from '../../src/preview';

/**
 * Texts with the selection written in: "⸱" is a cursor, "⟨" and "⟩" the start and end of a selected
 * range (anchor at "⟨"). Several ranges may be written.
 */
export function parse(marked: string): { doc: string; selection: EditorSelection } {
  let doc = '';
  const ranges = [];
  let start: number | null = null;
  for (const ch of marked) {
    if (ch === '⸱') ranges.push(EditorSelection.cursor(doc.length));
    else if (ch === '⟨') start = doc.length;
    else if (ch === '⟩') {
      ranges.push(EditorSelection.range(start!, doc.length));
      start = null;
    } else doc += ch;
  }
  if (ranges.length === 0) ranges.push(EditorSelection.cursor(0));
  return { doc, selection: EditorSelection.create(ranges) };
}

export function show(state: EditorState): string {
  const marks: [number, string][] = [];
  for (const r of state.selection.ranges) {
    if (r.empty) marks.push([r.head, '⸱']);
    else marks.push([r.from, '⟨'], [r.to, '⟩']);
  }
  marks.sort((a, b) => b[0] - a[0] || (a[1] === '⟨' ? -1 : 1));
  let text = state.doc.toString();
  for (const [at, mark] of marks) text = text.slice(0, at) + mark + text.slice(at);
  return text;
}

export interface Editor {
  view: EditorView;
  text(): string;
}

/** A view of the whole note editor on the marked text, in the given mode ("pro" when absent). */
export function editorOn(marked: string, options: EditorOptions & { mode?: EditorMode; extra?: Extension } = {}): Editor {
  const { doc, selection } = parse(marked);
  const { mode, extra, ...rest } = options;
  const state = EditorState.create({ doc, selection, extensions: [noteEditorExtensions(rest), extra ?? []] });
  const view = new EditorView({ state, parent: document.body });
  if (mode) view.dispatch({ effects: setEditorMode.of(mode) });
  return { view, text: () => show(view.state) };
}

/** Runs the command on the marked text: what it answered and the marked text after it. */
export function run(marked: string, command: Command, mode?: EditorMode): [boolean, string] {
  const editor = editorOn(marked, mode ? { mode } : {});
  const handled = command(editor.view);
  const out = editor.text();
  editor.view.destroy();
  return [handled, out];
}
