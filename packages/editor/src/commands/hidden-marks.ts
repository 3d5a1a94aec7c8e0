/**
 * Backspace and Delete where the simple mode hides the inline marks: a hidden marker is stepped over
 * as one unit and the visible character on its other side is deleted, and a span whose text is gone
 * takes its markers along, so that no orphaned "**" is left to show up as text.
 */
import { syntaxTree } from '@codemirror/language';
import { EditorSelection, findClusterBreak, type EditorState, type StateCommand, type Transaction } from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';
import { hiddenMarkNodes, isSimpleMode, styleTag } from '../preview';

/** Marks of whole lines (heading, quote): Backspace after them leaves the block, as the preview intends. */
const BLOCK_MARKS = new Set(['HeaderMark', 'QuoteMark']);
/** Constructs whose marks are not stepped over alone: code blocks, and images (hidden as a whole). */
const WHOLE = new Set(['FencedCode', 'CodeBlock', 'Image']);

/** A marker the simple mode hides within a line: an inline construct's mark or a styling tag. */
function isInlineMarker(state: EditorState, node: SyntaxNode): boolean {
  if (node.name === 'HTMLTag') return styleTag(state.doc.sliceString(node.from, node.to)) !== null;
  if (!hiddenMarkNodes.has(node.name) || BLOCK_MARKS.has(node.name)) return false;
  return !(node.parent && WHOLE.has(node.parent.name));
}

/** The hidden marker that ends (side -1) or starts (side 1) exactly at `pos`. */
function markerAt(state: EditorState, pos: number, side: -1 | 1): SyntaxNode | null {
  // From the innermost node (inside a tag, the tag's own HTML nodes) up while the edge is `pos`.
  for (let at: SyntaxNode | null = syntaxTree(state).resolveInner(pos, side); at; at = at.parent) {
    if ((side < 0 ? at.to : at.from) !== pos || at.from === at.to) return null;
    if (isInlineMarker(state, at)) return at;
  }
  return null;
}

/** Whether the two markers open and close one construct. */
function samePair(state: EditorState, open: SyntaxNode, close: SyntaxNode): boolean {
  if (open.name === 'HTMLTag' || close.name === 'HTMLTag') {
    const a = styleTag(state.doc.sliceString(open.from, open.to));
    const b = styleTag(state.doc.sliceString(close.from, close.to));
    return !!a && !!b && !a.closing && b.closing && a.name === b.name && state.doc.lineAt(open.from).number === state.doc.lineAt(close.to).number;
  }
  const parent = open.parent;
  const other = close.parent;
  if (!parent || !other || parent.from !== other.from || parent.to !== other.to || parent.name !== other.name) return false;
  return parent.firstChild?.from === open.from && parent.lastChild?.to === close.to;
}

/** The whole construct when [from, to) is exactly the text between its two hidden markers. */
function spanAround(state: EditorState, from: number, to: number): { from: number; to: number } | null {
  const open = markerAt(state, from, -1);
  const close = open && markerAt(state, to, 1);
  return open && close && samePair(state, open, close) ? { from: open.from, to: close.to } : null;
}

/**
 * Deletes [from, to) together with the markers of every span it empties; `stepped` tells that a
 * hidden marker was passed over (then the key is taken even when nothing more is to go).
 */
function remove(
  state: EditorState,
  dispatch: (tr: Transaction) => void,
  from: number,
  to: number,
  stepped: boolean,
  userEvent: string,
): boolean {
  let range = { from, to };
  for (let outer = spanAround(state, from, to); outer; outer = spanAround(state, range.from, range.to)) range = outer;
  if (!stepped && range.from === from && range.to === to) return false;
  if (range.from < range.to) {
    dispatch(state.update({ changes: range, selection: EditorSelection.cursor(range.from), userEvent, scrollIntoView: true }));
  }
  return true;
}

/** The one selection range the rule handles: simple mode, a single range. */
function singleRange(state: EditorState) {
  return isSimpleMode(state) && state.selection.ranges.length === 1 ? state.selection.main : null;
}

/** Backspace in simple mode. */
export const deleteHiddenMarkBackward: StateCommand = ({ state, dispatch }) => {
  const main = singleRange(state);
  if (!main) return false;
  if (!main.empty) return remove(state, dispatch, main.from, main.to, false, 'delete.selection');
  let at = main.head;
  for (let marker = markerAt(state, at, -1); marker; marker = markerAt(state, at, -1)) at = marker.from;
  const stepped = at < main.head;
  if (at === 0) return stepped;
  const line = state.doc.lineAt(at);
  const from = at === line.from ? at - 1 : line.from + findClusterBreak(line.text, at - line.from, false);
  return remove(state, dispatch, from, at, stepped, 'delete.backward');
};

/** Delete in simple mode. */
export const deleteHiddenMarkForward: StateCommand = ({ state, dispatch }) => {
  const main = singleRange(state);
  if (!main) return false;
  if (!main.empty) return remove(state, dispatch, main.from, main.to, false, 'delete.selection');
  let at = main.head;
  for (let marker = markerAt(state, at, 1); marker; marker = markerAt(state, at, 1)) at = marker.to;
  const stepped = at > main.head;
  if (at === state.doc.length) return stepped;
  const line = state.doc.lineAt(at);
  const to = at === line.to ? at + 1 : line.from + findClusterBreak(line.text, at - line.from, true);
  return remove(state, dispatch, at, to, stepped, 'delete.forward');
};
