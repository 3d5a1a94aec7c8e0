/**
 * Toggling inline marks ("**", "*", "==", "~~", "`", "<u>"…) around the selection or the cursor, so
 * that the text stays valid Markdown: marks land around trimmed text, never across blocks, and never
 * make a line that the parser would read as a code fence or a heading underline.
 */
import { syntaxTree } from '@codemirror/language';
import { EditorSelection, type ChangeSpec, type EditorState, type SelectionRange, type StateCommand } from '@codemirror/state';
import type { SyntaxNode } from '@lezer/common';
import { blankAfterBlock, blankBeforeText, isBlank, outsideCode } from '../blocks';
import { emptyPairsPlaced } from './empty-pair';

const TEXT_BLOCK = /^(?:Paragraph|ATXHeading[1-6]|SetextHeading[12])$/;
const INLINE_MARKS = new Set(['Emphasis', 'StrongEmphasis', 'Strikethrough', 'PHighlight', 'InlineCode']);
const FENCE_LINE = /^[ \t]{0,3}(?:`{3,}|~{3,})/;
const UNDERLINE_LINE = /^[ \t]{0,3}(?:=+|-+)[ \t]*$/;
const WORD_CHAR = /[\p{L}\p{N}_]/u;
/** The construct each marker toggles, as the syntax tree names it. */
const MARKED_NODE: Readonly<Record<string, string>> = {
  '**': 'StrongEmphasis',
  '*': 'Emphasis',
  '~~': 'Strikethrough',
  '==': 'PHighlight',
  '`': 'InlineCode',
};

function textBlockAt(state: EditorState, pos: number): SyntaxNode | null {
  const tree = syntaxTree(state);
  for (const side of [1, -1] as const) {
    for (let at: SyntaxNode | null = tree.resolveInner(pos, side); at; at = at.parent) if (TEXT_BLOCK.test(at.name)) return at;
  }
  return null;
}

function markChildren(node: SyntaxNode): { open: SyntaxNode; close: SyntaxNode } | null {
  const open = node.firstChild;
  const close = node.lastChild;
  if (!open || !close || open === close || open.from === close.from) return null;
  if (!open.name.endsWith('Mark') || !close.name.endsWith('Mark')) return null;
  return { open, close };
}

function strictlyInside(node: SyntaxNode, pos: number): boolean {
  const marks = markChildren(node);
  if (!marks) return pos > node.from && pos < node.to;
  const { open, close } = marks;
  return (pos > open.from && pos < open.to) || (pos > close.from && pos < close.to) || (pos > open.to && pos < close.from);
}

/** The inline mark node the position lies inside, looking after the position first, then before it. */
function markNodeAround(state: EditorState, pos: number): SyntaxNode | null {
  const tree = syntaxTree(state);
  for (const side of [1, -1] as const) {
    for (let at: SyntaxNode | null = tree.resolveInner(pos, side); at; at = at.parent) {
      if (INLINE_MARKS.has(at.name) && strictlyInside(at, pos)) return at;
    }
  }
  return null;
}

function linkAround(state: EditorState, pos: number): SyntaxNode | null {
  const tree = syntaxTree(state);
  for (const side of [1, -1] as const) {
    for (let at: SyntaxNode | null = tree.resolveInner(pos, side); at; at = at.parent) {
      if ((at.name === 'Link' || at.name === 'Image') && at.from < pos && pos < at.to) return at;
    }
  }
  return null;
}

function wordAround(state: EditorState, pos: number): { from: number; to: number } | null {
  const line = state.doc.lineAt(pos);
  const text = line.text;
  let from = pos - line.from;
  let to = from;
  while (from > 0 && WORD_CHAR.test(text[from - 1]!)) from--;
  while (to < text.length && WORD_CHAR.test(text[to]!)) to++;
  return from === to ? null : { from: line.from + from, to: line.from + to };
}

/**
 * Where a cursor standing directly before the closing marker of its own kind steps to: past that
 * marker, so that a second press ends the span instead of opening another. Markers the parser knows
 * are found in the syntax tree; a tag pair ("<u>" … "</u>") by the last opening tag before the
 * cursor on its line that no closing tag follows.
 */
function pastClosingMark(state: EditorState, pos: number, open: string, close: string): number | null {
  const doc = state.doc;
  if (doc.sliceString(pos, pos + close.length) !== close) return null;
  const kind = MARKED_NODE[open];
  if (kind && open === close) {
    for (let at: SyntaxNode | null = syntaxTree(state).resolveInner(pos, 1); at; at = at.parent) {
      if (at.name !== kind) continue;
      const marks = markChildren(at);
      if (marks && marks.close.from === pos && marks.close.to - marks.close.from === close.length) return marks.close.to;
    }
    return null;
  }
  if (open === close) return null;
  const line = doc.lineAt(pos);
  const before = doc.sliceString(line.from, pos).toLowerCase();
  const opened = before.lastIndexOf(open.toLowerCase());
  // An empty pair ("<u></u>") is not stepped out of: the toggle takes it off.
  if (opened < 0 || opened + open.length === before.length) return null;
  return before.lastIndexOf(close.toLowerCase()) < opened ? pos + close.length : null;
}

/** Whether the character at `pos` belongs to a mark of a construct the parser found. */
function inMark(state: EditorState, pos: number): boolean {
  return syntaxTree(state).resolveInner(pos, 1).name.endsWith('Mark');
}

interface Wrapping {
  changes: ChangeSpec[];
  range: SelectionRange;
  /** The markers went in around a cursor, with nothing between them. */
  emptyPair?: boolean;
}

function toggleRange(state: EditorState, range: SelectionRange, open: string, close: string): Wrapping {
  const doc = state.doc;
  const unchanged = { changes: [], range };
  let from = range.from;
  let to = range.to;
  if (from === to) {
    const past = pastClosingMark(state, from, open, close);
    if (past !== null) return { changes: [], range: EditorSelection.cursor(past) };
  }
  if (from < to) {
    // The target: the selection without the whitespace at its ends (which no block holds)…
    const text = doc.sliceString(from, to);
    const lead = text.length - text.trimStart().length;
    if (lead === text.length) to = from;
    else {
      from += lead;
      to -= text.length - text.trimEnd().length;
    }
  }
  if (from < to) {
    // …never across the edge of a text block…
    const first = textBlockAt(state, from);
    const last = textBlockAt(state, to - 1);
    if ((first === null) !== (last === null) || (first && last && first.from !== last.from)) return unchanged;
  }
  // …and widened to whole marked runs.
  if (from < to) {
    for (let moved = true; moved; ) {
      moved = false;
      const atStart = markNodeAround(state, from);
      if (atStart && atStart.from < from) {
        from = atStart.from;
        moved = true;
      }
      const atEnd = markNodeAround(state, to);
      if (atEnd && atEnd.to > to) {
        to = atEnd.to;
        moved = true;
      }
    }
  } else {
    const link = linkAround(state, from);
    if (link) ({ from, to } = link);
  }
  // 3. Marks standing right around the target come off.
  const before = doc.sliceString(Math.max(0, from - open.length), from);
  const after = doc.sliceString(to, Math.min(doc.length, to + close.length));
  if (from >= open.length && before === open && after === close && to + close.length <= doc.length) {
    // With a one-character marker the run before the target tells whose marks these are: "**x**"
    // is bold, not italic around italic. For a cursor (an empty pair) a marker that closes an
    // earlier construct ("*it*" followed by an empty "**") is no part of the run.
    const single = open.length === 1 && open === close && (open === '*' || open === '`');
    let run = 0;
    while (single && from - run - 1 >= 0 && doc.sliceString(from - run - 1, from - run) === open) {
      if (from === to && inMark(state, from - run - 1)) break;
      run++;
    }
    if (!single || run % 2 === 1) {
      return {
        changes: [
          { from: from - open.length, to: from },
          { from: to, to: to + close.length },
        ],
        range: EditorSelection.range(from - open.length, to - open.length),
      };
    }
  }
  // 4. Marks at the target's own ends come off.
  const target = doc.sliceString(from, to);
  if (target.length >= open.length + close.length && target.startsWith(open) && target.endsWith(close)) {
    return {
      changes: [
        { from, to: from + open.length },
        { from: to - close.length, to },
      ],
      range: EditorSelection.range(from, to - open.length - close.length),
    };
  }
  // 5. A cursor: markers that would make the line a fence or an underline wrap the word instead.
  let breakBefore = false;
  if (from === to) {
    const line = doc.lineAt(from);
    const cut = from - line.from;
    const joined = line.text.slice(0, cut) + open + close + line.text.slice(cut);
    if (FENCE_LINE.test(joined)) {
      const word = wordAround(state, from);
      if (!word) return unchanged;
      ({ from, to } = word);
    } else if (UNDERLINE_LINE.test(joined) && line.number > 1 && !isBlank(doc.line(line.number - 1).text)) {
      const word = wordAround(state, from);
      if (word) ({ from, to } = word);
      else breakBefore = true;
    }
  }
  // 6. Wrap.
  let breakAfter = false;
  if (from === to) {
    const line = doc.lineAt(from);
    if (isBlank(line.text)) {
      if (blankAfterBlock(state, line.number)) breakBefore = true;
      if (blankBeforeText(state, line.number)) breakAfter = true;
    }
  }
  const lead = (breakBefore ? '\n' : '') + open;
  const changes: ChangeSpec[] = [
    { from, insert: lead },
    { from: to, insert: close + (breakAfter ? '\n' : '') },
  ];
  const start = from + lead.length;
  return { changes, range: EditorSelection.range(start, start + (to - from)), emptyPair: from === to };
}

/** A command toggling the marks around every selection range; it always answers handled. */
export function toggleInlineMarkup(open: string, close: string = open): StateCommand {
  return outsideCode(({ state, dispatch }) => {
    let changed = false;
    const paired: boolean[] = [];
    const tr = state.changeByRange((range) => {
      const result = toggleRange(state, range, open, close);
      if (result.changes.length > 0 || !result.range.eq(range)) changed = true;
      paired.push(result.emptyPair === true);
      return result;
    });
    if (!changed) return true;
    // The ranges keep their order, so the cursors of the empty pairs are found by their index.
    const pairs = tr.selection.ranges.filter((_, i) => paired[i]).map((range) => ({ at: range.head, open, close }));
    dispatch(state.update(tr, { userEvent: 'input.format', scrollIntoView: true, effects: pairs.length > 0 ? emptyPairsPlaced.of(pairs) : [] }));
    return true;
  });
}

export const toggleBold = toggleInlineMarkup('**');
export const toggleItalic = toggleInlineMarkup('*');
export const toggleHighlight = toggleInlineMarkup('==');
export const toggleStrike = toggleInlineMarkup('~~');
export const toggleInlineCode = toggleInlineMarkup('`');
export const toggleUnderline = toggleInlineMarkup('<u>', '</u>');
