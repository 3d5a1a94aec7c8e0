/**
 * Where Markdown blocks begin and end, as the editor's commands and typing rules need to know it:
 * tests on lines and the syntax tree, a few small changes, and the transaction filter that adds a
 * blank line where an edit would otherwise pull the next block into the edited one.
 */
import { syntaxTree } from '@codemirror/language';
import { EditorState, Transaction, type ChangeSpec, type StateCommand } from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';

const LONE_MARKER = /^[ \t]{0,3}(?:[-*+=]|\d+[.)])[ \t]*$/;
const BLOCK_OPENER = /^[ \t]{0,3}(?:[-*+](?:[ \t]|$)|\d+[.)](?:[ \t]|$)|>|[-=]{3,}[ \t]*$)/;
const CLOSING_FENCE = /^[ \t]{0,3}(?:`{3,}|~{3,})[ \t]*$/;
const BLOCK_START = /^(?:[ \t]{0,3}(?:[-*+](?:[ \t]|$)|\d+[.)][ \t]|>|\||<|`{3,}|~{3,}|\[\^)|[ \t]{4,}\S)/;
const CODE_NODES = new Set(['FencedCode', 'CodeBlock']);

export const isBlank = (text: string): boolean => text.trim() === '';

/** The start of the line's text after its leading blanks and tabs. */
function textStart(state: EditorState, lineNumber: number): number {
  const line = state.doc.line(lineNumber);
  return line.from + (/^[ \t]*/.exec(line.text)?.[0].length ?? 0);
}

function hasAncestor(node: SyntaxNode | null, names: ReadonlySet<string> | string): boolean {
  for (let at = node; at; at = at.parent) {
    if (typeof names === 'string' ? at.name === names : names.has(at.name)) return true;
  }
  return false;
}

/** The line follows a line of text that is not part of a list item. */
export function followsParagraphText(state: EditorState, lineNumber: number): boolean {
  if (lineNumber <= 1) return false;
  const previous = state.doc.line(lineNumber - 1);
  if (isBlank(previous.text)) return false;
  const node = syntaxTree(state).resolveInner(textStart(state, lineNumber - 1), 1);
  return !hasAncestor(node, 'ListItem');
}

/** The text on this line would be a lone list or underline marker that turns the paragraph above into something else. */
export function wouldJoinParagraph(state: EditorState, lineNumber: number, text: string): boolean {
  return LONE_MARKER.test(text) && followsParagraphText(state, lineNumber);
}

/** The text's first line opens a block, and the line follows paragraph text. */
export function startsBlockAfterParagraph(state: EditorState, lineNumber: number, text: string): boolean {
  return BLOCK_OPENER.test(text.split('\n', 1)[0]!) && followsParagraphText(state, lineNumber);
}

/** The text holds a line break and its last line is a closing code fence. */
export function endsWithClosingFence(text: string): boolean {
  const cut = text.lastIndexOf('\n');
  return cut >= 0 && CLOSING_FENCE.test(text.slice(cut + 1));
}

/** A blank line, not the last, with text on the line below. */
export function blankBeforeText(state: EditorState, lineNumber: number): boolean {
  const doc = state.doc;
  if (lineNumber >= doc.lines || !isBlank(doc.line(lineNumber).text)) return false;
  return !isBlank(doc.line(lineNumber + 1).text);
}

/** A blank line right under a block other than a paragraph (a list, a quote, a table…). */
export function blankAfterBlock(state: EditorState, lineNumber: number): boolean {
  const doc = state.doc;
  if (lineNumber <= 1 || !isBlank(doc.line(lineNumber).text)) return false;
  const previous = doc.line(lineNumber - 1);
  if (isBlank(previous.text)) return false;
  const top = topNode(syntaxTree(state).resolveInner(previous.to, -1));
  return top !== null && top.name !== 'Paragraph';
}

/** The position lies in a fenced or indented code block. */
export function inCode(state: EditorState, pos: number): boolean {
  return hasAncestor(syntaxTree(state).resolveInner(pos, -1), CODE_NODES);
}

/** A code block lies within the whole lines that from..to touches. */
export function rangeHasCode(state: EditorState, from: number, to: number): boolean {
  const start = state.doc.lineAt(from).from;
  const end = state.doc.lineAt(to).to;
  let found = false;
  syntaxTree(state).iterate({
    from: start,
    to: end,
    enter(node) {
      if (found) return false;
      if (CODE_NODES.has(node.name) && node.from < Math.max(end, start + 1) && node.to > start) found = true;
      return undefined;
    },
  });
  return found;
}

/** The command, except that when a selection touches code it changes nothing and still reports the key handled. */
export function outsideCode(command: StateCommand): StateCommand {
  return (target) => {
    if (target.state.selection.ranges.some((r) => rangeHasCode(target.state, r.from, r.to))) return true;
    return command(target);
  };
}

/** The underline line of the setext heading at the position, or null. */
export function setextUnderlineAt(state: EditorState, pos: number): { from: number; to: number } | null {
  for (let at: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); at; at = at.parent) {
    if (at.name !== 'SetextHeading1' && at.name !== 'SetextHeading2') continue;
    const mark = at.getChild('HeaderMark');
    if (!mark) return null;
    const line = state.doc.lineAt(mark.from);
    return { from: line.from, to: line.to };
  }
  return null;
}

/** Deletes from..to; at the end of the text a line break takes its place, so the cursor lands on a new empty last line. */
export function emptyRangeChange(state: EditorState, range: { from: number; to: number }): { changes: ChangeSpec; cursor: number } {
  const insert = range.to === state.doc.length ? '\n' : '';
  return { changes: { from: range.from, to: range.to, insert }, cursor: range.from + insert.length };
}

function topNode(node: SyntaxNode): SyntaxNode | null {
  let at: SyntaxNode | null = node;
  while (at && at.parent && !at.parent.type.isTop) at = at.parent;
  return at && !at.type.isTop ? at : null;
}

/** The top-level block holding the node after the position, or null directly in the document. */
export function topLevelBlockAt(state: EditorState, pos: number): { name: string; from: number } | null {
  const top = topNode(syntaxTree(state).resolveInner(pos, 1));
  return top ? { name: top.name, from: top.from } : null;
}

/**
 * After a typed or pasted edit: where the line below the edit has become part of the block just made
 * (a list, a quote, a table) although it was something else, a blank line goes before it. Edits from
 * sync and edits made by code without an input event are left alone.
 */
export const blockSeparatorFilter = EditorState.transactionFilter.of((tr) => {
  if (!tr.docChanged || !tr.isUserEvent('input') || tr.annotation(Transaction.remote)) return tr;
  const before = tr.startState;
  const oldDoc = before.doc;
  const changed: [number, number][] = [];
  tr.changes.iterChangedRanges((fromA, toA) => changed.push([fromA, toA]));
  const after = tr.state;
  const newDoc = after.doc;
  const breaks = new Set<number>();
  // What the next line was is known only as far as the old tree reaches: the parse may not have got
  // there yet (a long note, a busy machine), and an unknown block is no reason to add a line.
  const parsedTo = syntaxTree(before).length;
  for (const [from] of changed) {
    if (from > oldDoc.length) continue;
    const line = oldDoc.lineAt(from);
    if (line.number >= oldDoc.lines) continue;
    const next = oldDoc.line(line.number + 1);
    if (isBlank(next.text) || next.to > parsedTo || changed.some(([a, b]) => a <= next.to && b >= next.from)) continue;
    const was = topLevelBlockAt(before, next.from);
    const moved = newDoc.lineAt(tr.changes.mapPos(next.from, 1));
    if (moved.number === 1) continue;
    const above = newDoc.line(moved.number - 1);
    if (!isBlank(line.text) && !BLOCK_START.test(above.text)) continue;
    const aboveBlock = topLevelBlockAt(after, above.from);
    const block = topLevelBlockAt(after, moved.from);
    if (!aboveBlock || !block || aboveBlock.from !== block.from) continue;
    if ((!was || was.name !== block.name) && block.name !== 'Paragraph') breaks.add(moved.from);
  }
  if (breaks.size === 0) return tr;
  const changes = [...breaks].sort((a, b) => a - b).map((from) => ({ from, insert: '\n' }));
  return [tr, { changes, sequential: true, userEvent: 'input.separator' }];
});
