/** Enter inside a table, and the rewrite of a table to its canonical text when the cursor leaves it. */
import { EditorSelection } from '@codemirror/state';
import { keymap, ViewPlugin, type Command, type EditorView, type ViewUpdate } from '@codemirror/view';
import { editorCommandProviders } from '../commands';
import { isComposing } from '../preview/composition';
import { formatTable, tableAt, withForcedHeader } from './model';
import { tableSpans } from './spans';

/** Enter does nothing inside a table, except at the very end of its last line. */
export const tableEnter: Command = (view) => {
  const { state } = view;
  const main = state.selection.main;
  if (!main.empty) return false;
  const table = tableAt(state, main.head);
  if (!table) return false;
  return main.head !== state.doc.line(table.lastLine).to;
};

export const formatTableOnLeave = ViewPlugin.fromClass(
  class {
    constructor(readonly view: EditorView) {}

    update(update: ViewUpdate) {
      if (!(update.docChanged || update.selectionSet) || isComposing(update.view)) return;
      const oldHead = update.changes.mapPos(update.startState.selection.main.head, 1);
      const { state } = update;
      const newHead = state.selection.main.head;
      if (oldHead > state.doc.length || newHead > state.doc.length) return;
      const left = tableAt(state, oldHead);
      if (!left) return;
      const now = tableAt(state, newHead);
      if (now && now.firstLine === left.firstLine) return;
      const text = formatTable(withForcedHeader(left));
      const from = state.doc.line(left.firstLine).from;
      const to = state.doc.line(left.lastLine).to;
      const before = state.doc.sliceString(from, to);
      if (before === text) return;
      queueMicrotask(() => {
        const view = this.view;
        if (view.state.doc.length < to || view.state.doc.sliceString(from, to) !== before) return;
        view.dispatch({ changes: { from, to, insert: text }, userEvent: 'input.format' });
      });
    }
  },
);

/**
 * An arrow key toward a table drawn as its view goes into the table's nearest line, at the same
 * column, instead of over the whole view.
 */
function intoTableView(direction: -1 | 1): Command {
  return (view) => {
    const { state } = view;
    const main = state.selection.main;
    if (!main.empty || state.selection.ranges.length > 1) return false;
    const line = state.doc.lineAt(main.head);
    const target = line.number + direction;
    if (target < 1 || target > state.doc.lines) return false;
    const { spans, active } = state.field(tableSpans, false) ?? { spans: [], active: null };
    const next = state.doc.line(target);
    const span = spans.find((s) => s !== active && s.from <= next.from && s.to >= next.from);
    if (!span) return false;
    const entered = state.doc.lineAt(direction < 0 ? span.to : span.from);
    const column = Math.min(main.head - line.from, entered.length);
    view.dispatch({ selection: EditorSelection.cursor(entered.from + column), scrollIntoView: true, userEvent: 'select' });
    return true;
  };
}

/** Table editing: the Enter command through the editor's command providers, the arrows into table views, and the rewrite on leaving. */
export const tableEditing = [
  editorCommandProviders.of({ tableEnter }),
  keymap.of([
    { key: 'ArrowUp', run: intoTableView(-1) },
    { key: 'ArrowDown', run: intoTableView(1) },
  ]),
  formatTableOnLeave,
];
