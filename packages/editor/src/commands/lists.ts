/**
 * The keymap's own list and quote keys: Enter that continues a list (and leaves it on an empty top
 * item), Backspace that leaves it on an empty top item, Enter that leaves a quote on an empty ">"
 * line, and Tab and Shift-Tab that move list items with their children by one level.
 */
import { insertNewlineContinueMarkupCommand } from '@codemirror/lang-markdown';
import { syntaxTree } from '@codemirror/language';
import { EditorSelection, type ChangeSpec, type EditorState, type StateCommand } from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';
import { emptyRangeChange } from '../blocks';
import { isRawMode, isSimpleMode } from '../preview';

const EMPTY_QUOTE = /^[ \t]*>[ \t]?$/;
const EMPTY_ITEM = /^([ \t]*)(?:[-*+]|\d+[.)])[ \t]*(?:\[[ xX]\][ \t]*)?$/;
const ITEM_LINE = /^([ \t]*)((?:[-*+]|\d+[.)])[ \t]+)/;
const MAX_INDENT_LEVEL = 5;

function within(state: EditorState, pos: number, name: string): SyntaxNode | null {
  for (let at: SyntaxNode | null = syntaxTree(state).resolveInner(pos, -1); at; at = at.parent) if (at.name === name) return at;
  return null;
}

/** Two columns per level, a tab counting two. */
export function indentLevel(whitespace: string): number {
  let columns = 0;
  for (const ch of whitespace) columns += ch === '\t' ? 2 : 1;
  return Math.floor(columns / 2);
}

function clearLine(target: Parameters<StateCommand>[0], from: number, to: number): boolean {
  const { state } = target;
  const { changes, cursor } = emptyRangeChange(state, { from, to });
  target.dispatch(state.update({ changes, selection: EditorSelection.cursor(cursor), userEvent: 'delete.dedent', scrollIntoView: true }));
  return true;
}

/**
 * Enter at the end of a ">" line with nothing else in a quote: the line is emptied, leaving the quote.
 * In simple mode the marker is hidden and the line shows nothing, so a caret before the marker stands
 * where one after it does and leaves the quote alike.
 */
export const exitEmptyQuote: StateCommand = (target) => {
  const { state } = target;
  const main = state.selection.main;
  const line = state.doc.lineAt(main.head);
  if (!main.empty || !EMPTY_QUOTE.test(line.text)) return false;
  if (main.head !== line.to && !(isSimpleMode(state) && !isRawMode(state))) return false;
  if (!within(state, line.to, 'Blockquote')) return false;
  return clearLine(target, line.from, line.to);
};

const continueMarkup = insertNewlineContinueMarkupCommand({ nonTightLists: false });

/** Enter in a list: the next item; on an empty top-level item the line is emptied instead. */
export const listEnter: StateCommand = (target) => {
  const main = target.state.selection.main;
  const line = target.state.doc.lineAt(main.head);
  if (main.empty && main.head === line.to) {
    const empty = EMPTY_ITEM.exec(line.text);
    if (empty && indentLevel(empty[1]!) === 0 && within(target.state, main.head, 'ListItem')) return clearLine(target, line.from, line.to);
  }
  return continueMarkup(target);
};

/**
 * Backspace at the end of an empty top-level list item: the marker goes with its indentation. Under
 * other items the line is emptied as Enter leaves the list there, so that what is typed next is a
 * paragraph of its own (the Markdown package's Backspace turned the marker into the item's
 * indentation, and the next paragraph typed there read as the item's text or as code); the list's
 * only item just loses its marker.
 */
export const backspaceEmptyItem: StateCommand = (target) => {
  const { state } = target;
  const main = state.selection.main;
  const line = state.doc.lineAt(main.head);
  if (!main.empty || main.head !== line.to) return false;
  const empty = EMPTY_ITEM.exec(line.text);
  const item = empty && indentLevel(empty[1]!) === 0 ? within(state, main.head, 'ListItem') : null;
  if (!item) return false;
  const list = item.parent;
  if (list && list.from < line.from) return clearLine(target, line.from, line.to);
  target.dispatch(state.update({ changes: { from: line.from, to: line.to }, userEvent: 'delete.dedent', scrollIntoView: true }));
  return true;
};

interface ItemGroup {
  first: number;
  last: number;
}

/** The list items the selection touches, each with the lines of its children and continuations. */
function itemGroups(state: EditorState): ItemGroup[] {
  const taken = new Set<number>();
  const groups: ItemGroup[] = [];
  for (const range of state.selection.ranges) {
    const first = state.doc.lineAt(range.from).number;
    const last = state.doc.lineAt(range.to).number;
    for (let n = first; n <= last; n++) {
      if (taken.has(n)) continue;
      taken.add(n);
      const line = state.doc.line(n);
      const item = ITEM_LINE.exec(line.text);
      if (!item) continue;
      const markerAt = line.from + item[1]!.length;
      let end = n;
      for (let at: SyntaxNode | null = syntaxTree(state).resolveInner(markerAt, 1); at; at = at.parent) {
        if (at.name === 'ListItem') {
          end = Math.max(n, state.doc.lineAt(at.to).number);
          break;
        }
      }
      for (let m = n + 1; m <= end; m++) taken.add(m);
      groups.push({ first: n, last: end });
    }
  }
  return groups;
}

const leadOf = (text: string) => /^[ \t]*/.exec(text)![0];

/** The marker width of the previous item at the group's indentation, or null when it has none. */
function siblingMarkerWidth(state: EditorState, group: ItemGroup, indent: string): number | null {
  for (let n = group.first - 1; n >= 1; n--) {
    const text = state.doc.line(n).text;
    if (text.trim() === '') continue;
    const lead = leadOf(text);
    const item = ITEM_LINE.exec(text);
    if (item) {
      if (lead.length === indent.length) return item[2]!.length;
      if (lead.length < indent.length) return null;
      continue;
    }
    if (indent.length === 0 || lead.length < indent.length) return null;
  }
  return null;
}

/** Tab: every touched list item (with its children) goes one level deeper under the item above it. */
export const indentListItems: StateCommand = ({ state, dispatch }) => {
  const changes: ChangeSpec[] = [];
  for (const group of itemGroups(state)) {
    const indent = leadOf(state.doc.line(group.first).text);
    if (indentLevel(indent) >= MAX_INDENT_LEVEL) continue;
    const width = siblingMarkerWidth(state, group, indent);
    if (width === null) continue;
    const blanks = ' '.repeat(width);
    for (let n = group.first; n <= group.last; n++) changes.push({ from: state.doc.line(n).from, insert: blanks });
  }
  if (changes.length === 0) return false;
  dispatch(state.update({ changes, userEvent: 'input.indent', scrollIntoView: true }));
  return true;
};

/** The indentation of the item that holds this line's item, or null at the top level. */
function parentIndent(state: EditorState, lineNumber: number): string | null {
  const line = state.doc.line(lineNumber);
  const markerAt = line.from + leadOf(line.text).length;
  let seen = 0;
  for (let at: SyntaxNode | null = syntaxTree(state).resolveInner(markerAt, 1); at; at = at.parent) {
    if (at.name !== 'ListItem') continue;
    if (++seen === 2) return leadOf(state.doc.lineAt(at.from).text);
  }
  return null;
}

/** Shift-Tab: every touched list item (with its children) goes one level up. */
export const outdentListItems: StateCommand = ({ state, dispatch }) => {
  const changes: ChangeSpec[] = [];
  for (const group of itemGroups(state)) {
    const indent = leadOf(state.doc.line(group.first).text);
    const parent = parentIndent(state, group.first);
    let amount = parent === null ? 0 : indent.length - parent.length;
    if (amount <= 0) amount = Math.min(2, indent.length);
    for (let n = group.first; n <= group.last; n++) {
      const line = state.doc.line(n);
      const cut = line.text.startsWith('\t') ? 1 : Math.min(amount, leadOf(line.text).length);
      if (cut > 0) changes.push({ from: line.from, to: line.from + cut });
    }
  }
  if (changes.length === 0) return false;
  dispatch(state.update({ changes, userEvent: 'delete.dedent', scrollIntoView: true }));
  return true;
};
