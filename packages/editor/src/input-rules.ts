/**
 * Typing rules that keep Markdown blocks apart: "[]" and a space make a task, a space typed just
 * inside a closing mark lands outside it, a lone list or underline marker under a paragraph starts
 * a block of its own; and the Enter handlers for code fences, thematic breaks and (in simple mode)
 * the visible start of headings and quotes.
 */
import { syntaxTree } from '@codemirror/language';
import { EditorSelection, type Extension, type StateCommand } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { inCode, isBlank, wouldJoinParagraph } from './blocks';
import { emptyPairCleanup } from './commands/empty-pair';
import { isComposing, isRawMode, isSimpleMode } from './preview';

const TASK_SHORTCUT = /^([ \t]*)((?:[-*+]|\d+[.)])[ \t]+)?\[\]$/;
const INLINE_MARKS = new Set(['StrongEmphasis', 'Emphasis', 'Strikethrough', 'PHighlight', 'InlineCode']);
const SEPARATED_MARKERS = new Set(['-', '*', '+', '=']);

type Rule = (view: EditorView, from: number, to: number, text: string) => boolean;

/** "[]" and a space at the start of a line (after an optional bullet or number): an open task item. */
export const taskShortcut: Rule = (view, from, to, text) => {
  if (text !== ' ' || isComposing(view) || inCode(view.state, from)) return false;
  const line = view.state.doc.lineAt(from);
  const match = TASK_SHORTCUT.exec(view.state.doc.sliceString(line.from, from));
  if (!match) return false;
  const insert = `${match[1]}${match[2] ?? '- '}[ ] `;
  view.dispatch({
    changes: { from: line.from, to, insert },
    selection: EditorSelection.cursor(line.from + insert.length),
    userEvent: 'input.autoformat',
  });
  return true;
};

/** The inline mark node around `node` whose marks sit at both its edges. */
function markNodeOf(node: SyntaxNode | null): { node: SyntaxNode; open: SyntaxNode; close: SyntaxNode } | null {
  for (let at = node; at; at = at.parent) {
    if (!INLINE_MARKS.has(at.name)) continue;
    const open = at.firstChild;
    const close = at.lastChild;
    if (!open || !close || open === close || open.from !== at.from || close.to !== at.to) continue;
    if (!open.name.endsWith('Mark') || !close.name.endsWith('Mark')) continue;
    return { node: at, open, close };
  }
  return null;
}

/** A space typed just inside a closing mark goes after it, one typed just after an opening mark before it. */
export const spaceOutOfMarks: Rule = (view, from, to, text) => {
  if (text !== ' ' || isComposing(view)) return false;
  const tree = syntaxTree(view.state);
  let insertAt: number;
  let replaceTo: number;
  if (from < to) {
    const found = markNodeOf(tree.resolveInner(from, 1));
    if (!found || from !== found.open.to || to !== found.close.from) return false;
    insertAt = found.node.from;
    replaceTo = found.node.to;
  } else {
    const found = markNodeOf(tree.resolveInner(from, -1)) ?? markNodeOf(tree.resolveInner(from, 1));
    if (!found) return false;
    if (from === found.close.from) insertAt = found.node.to;
    else if (from === found.open.to) insertAt = found.node.from;
    else return false;
    replaceTo = insertAt;
  }
  view.dispatch({ changes: { from: insertAt, to: replaceTo, insert: ' ' }, selection: EditorSelection.cursor(insertAt + 1), userEvent: 'input.type' });
  return true;
};

/** A lone "-", "*", "+" or "=" typed on an empty line right under paragraph text starts its own block below a blank line. */
export const listMarkSeparator: Rule = (view, from, to, text) => {
  if (!SEPARATED_MARKERS.has(text) || isComposing(view) || inCode(view.state, from)) return false;
  const { state } = view;
  const line = state.doc.lineAt(from);
  const before = state.doc.sliceString(line.from, from);
  if (!isBlank(before) || !isBlank(state.doc.sliceString(to, line.to))) return false;
  if (!wouldJoinParagraph(state, line.number, before + text)) return false;
  const changes = state.changes([
    { from: line.from, insert: '\n' },
    { from, to, insert: text },
  ]);
  view.dispatch({ changes, selection: state.selection.map(changes, 1), userEvent: 'input.type' });
  return true;
};

/**
 * The three typing rules as one input handler, tried in this order; with them, the rule that takes an
 * empty pair of inline markers off when the caret leaves it.
 */
export const inputRules: Extension = [
  EditorView.inputHandler.of(
    (view, from, to, text) => taskShortcut(view, from, to, text) || spaceOutOfMarks(view, from, to, text) || listMarkSeparator(view, from, to, text),
  ),
  emptyPairCleanup,
];

const FENCE_OPENER = /^([ \t]{0,3})(`{3,}|~{3,})/;
const FENCE_BEING_OPENED = /^([ \t]*)(```|~~~)[^`~]*$/;
const THEMATIC_BREAK = /^[ \t]*(?:-{3,}|\*{3,}|_{3,})[ \t]*$/;
const HEADING_OR_QUOTE = /^(?:#{1,6}[ \t]+|>[ \t]?)/;

/** Enter inside the run of an opening fence's backticks first moves the cursor to the line end; the next handler goes on from there. */
export const fenceOpenerEnter: StateCommand = ({ state, dispatch }) => {
  const main = state.selection.main;
  if (!main.empty) return false;
  const line = state.doc.lineAt(main.head);
  const fence = FENCE_OPENER.exec(line.text);
  if (!fence) return false;
  const runStart = line.from + fence[1]!.length;
  const runEnd = runStart + fence[2]!.length;
  if (main.head > runStart && main.head < runEnd) dispatch(state.update({ selection: EditorSelection.cursor(line.to), scrollIntoView: true }));
  return false;
};

/** Enter at the end of an opening fence that has no closing one: the empty line inside and the closing fence below. */
export const fenceAutoClose: StateCommand = ({ state, dispatch }) => {
  const main = state.selection.main;
  if (!main.empty) return false;
  const line = state.doc.lineAt(main.head);
  const opened = FENCE_BEING_OPENED.exec(state.doc.sliceString(line.from, main.head));
  if (!opened) return false;
  const indent = opened[1]!;
  const fence = opened[2]!;
  for (let at: SyntaxNode | null = syntaxTree(state).resolveInner(line.from, 1); at; at = at.parent) {
    if (at.name !== 'FencedCode') continue;
    const first = state.doc.lineAt(at.from).number;
    const last = state.doc.lineAt(at.to);
    if (last.number > first && last.text.trim().startsWith(fence)) return false;
    break;
  }
  const tr =
    main.head === line.to
      ? { changes: { from: line.to, insert: `\n${indent}\n${indent}${fence}` }, selection: EditorSelection.cursor(line.to + 1 + indent.length) }
      : {
          changes: [
            { from: main.head, insert: '\n' },
            { from: line.to, insert: `\n${indent}${fence}` },
          ],
          selection: EditorSelection.cursor(main.head + 1),
        };
  dispatch(state.update({ ...tr, userEvent: 'input.autoformat', scrollIntoView: true }));
  return true;
};

/** Enter at the end of a thematic break right under text: a blank line goes above the rule. */
export const ruleEnter: StateCommand = ({ state, dispatch }) => {
  const main = state.selection.main;
  if (!main.empty) return false;
  const line = state.doc.lineAt(main.head);
  if (main.head !== line.to || !THEMATIC_BREAK.test(line.text) || inCode(state, main.head)) return false;
  const underText = line.number > 1 && !isBlank(state.doc.line(line.number - 1).text);
  const tr = underText
    ? {
        changes: [
          { from: line.from, insert: '\n' },
          { from: line.to, insert: '\n' },
        ],
        selection: EditorSelection.cursor(line.to + 2),
      }
    : { changes: { from: line.to, insert: '\n' }, selection: EditorSelection.cursor(line.to + 1) };
  dispatch(state.update({ ...tr, userEvent: 'input.autoformat', scrollIntoView: true }));
  return true;
};

/**
 * Simple mode: Enter at the visible start of a heading or quote opens an empty line above it. The
 * marker is hidden there, so a caret before it stands at the same visible start as one after it. A
 * quote line holding nothing but its marker is left to the quote's own Enter, which ends the quote as
 * an empty list item ends its list.
 */
export const simpleModeBlockEnter: StateCommand = ({ state, dispatch }) => {
  if (!isSimpleMode(state)) return false;
  const main = state.selection.main;
  if (!main.empty) return false;
  const line = state.doc.lineAt(main.head);
  const marker = HEADING_OR_QUOTE.exec(line.text);
  if (!marker) return false;
  const after = line.from + marker[0].length;
  const hidden = !isRawMode(state);
  if ((main.head !== after && !(hidden && main.head === line.from)) || inCode(state, after)) return false;
  if (marker[0].startsWith('>') && isBlank(line.text.slice(marker[0].length))) return false;
  dispatch(state.update({ changes: { from: line.from, insert: '\n' }, selection: EditorSelection.cursor(after + 1), userEvent: 'input' }));
  return true;
};
