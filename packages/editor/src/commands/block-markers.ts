/**
 * Block markers on the selected lines: headings, plain paragraphs, bullet, numbered and task lists
 * and quotes. Code lines are left alone, and a line break goes in where a new marker would merge
 * with the paragraph above or pull the text below into the block.
 */
import type { ChangeSpec, EditorState, Line, StateCommand } from '@codemirror/state';
import { blankAfterBlock, blankBeforeText, emptyRangeChange, rangeHasCode, setextUnderlineAt, wouldJoinParagraph } from '../blocks';

export interface LinePrefix {
  indent: string;
  marker: string;
  rest: string;
}

const PREFIX = /^([ \t]*)(#{1,6}[ \t]+|>[ \t]?|(?:[-*+]|\d+[.)])[ \t]+(?:\[[ xX]\][ \t]+)?)?/;

/** A line split into its indentation, its one block marker (or none) and the rest. */
export function parseLinePrefix(text: string): LinePrefix {
  const match = PREFIX.exec(text)!;
  const indent = match[1]!;
  const marker = match[2] ?? '';
  return { indent, marker, rest: text.slice(indent.length + marker.length) };
}

/** Every line touched by a selection range, once each, in the order of the ranges; code lines left out. */
export function selectedLines(state: EditorState): Line[] {
  const seen = new Set<number>();
  const lines: Line[] = [];
  for (const range of state.selection.ranges) {
    const first = state.doc.lineAt(range.from).number;
    let last = state.doc.lineAt(range.to).number;
    // A selection that ends at the very start of a line does not take that line.
    if (last > first && state.doc.line(last).from === range.to) last--;
    for (let n = first; n <= last; n++) {
      if (seen.has(n)) continue;
      seen.add(n);
      const line = state.doc.line(n);
      if (!rangeHasCode(state, line.from, line.to)) lines.push(line);
    }
  }
  return lines;
}

const NUMBERED = /^(\d+)[.)][ \t]+/;

/** The number of a new numbered item on this line: one past the item above at the same indentation, else 1. */
export function nextListNumber(state: EditorState, lineNumber: number, indent: string): number {
  for (let n = lineNumber - 1; n >= 1; n--) {
    const text = state.doc.line(n).text;
    if (text.trim() === '') return 1;
    const lead = /^[ \t]*/.exec(text)![0];
    if (lead.length > indent.length) continue;
    if (lead !== indent) return 1;
    const number = NUMBERED.exec(text.slice(lead.length));
    return number ? Number(number[1]) + 1 : 1;
  }
  return 1;
}

function dispatchChanges(state: EditorState, dispatch: Parameters<StateCommand>[0]['dispatch'], changes: ChangeSpec[]): boolean {
  if (changes.length === 0) return false;
  const set = state.changes(changes);
  dispatch(state.update({ changes: set, selection: state.selection.map(set, 1), userEvent: 'input.format', scrollIntoView: true }));
  return true;
}

/** A line command: the marker function gives each line's new marker; when every line already has this kind, the kind comes off. */
export function toggleLinePrefix(
  markerOf: (line: LinePrefix, index: number, firstLine: number, state: EditorState) => string,
  isKind: (marker: string) => boolean,
): StateCommand {
  return ({ state, dispatch }) => {
    const lines = selectedLines(state);
    if (lines.length === 0) return true;
    const parsed = lines.map((line) => parseLinePrefix(line.text));
    const removing = parsed.every((p) => isKind(p.marker));
    const changes: ChangeSpec[] = [];
    lines.forEach((line, index) => {
      const p = parsed[index]!;
      const marker = removing ? '' : markerOf(p, index, lines[0]!.number, state);
      if (marker === p.marker) return;
      if (!removing) {
        if (index === 0 && wouldJoinParagraph(state, line.number, p.indent + marker + p.rest)) changes.push({ from: line.from, insert: '\n' });
        if (blankBeforeText(state, line.number)) changes.push({ from: state.doc.line(line.number + 1).from, insert: '\n' });
      }
      const from = line.from + p.indent.length;
      changes.push({ from, to: from + p.marker.length, insert: marker });
    });
    return dispatchChanges(state, dispatch, changes);
  };
}

const BULLET_KIND = /^[-*+][ \t]+$/;
const ORDERED_KIND = /^\d+[.)][ \t]+$/;
const TASK_KIND = /^(?:[-*+]|\d+[.)])[ \t]+\[[ xX]\][ \t]+$/;
const QUOTE_KIND = /^>[ \t]?$/;

export const toggleBulletListWith = (bullet: string): StateCommand => toggleLinePrefix(() => `${bullet} `, (m) => BULLET_KIND.test(m));
export const toggleBulletList = toggleBulletListWith('-');
export const toggleOrderedList = toggleLinePrefix(
  (line, index, first, state) => `${nextListNumber(state, first, line.indent) + index}. `,
  (m) => ORDERED_KIND.test(m),
);
export const toggleTaskList = toggleLinePrefix(() => '- [ ] ', (m) => TASK_KIND.test(m));
export const toggleQuote = toggleLinePrefix(() => '> ', (m) => QUOTE_KIND.test(m));

/** The underline lines of the setext headings the lines belong to, each once, as changes that clear them. */
function setextClears(state: EditorState, lines: readonly Line[]): { changes: ChangeSpec[]; underlines: Set<number> } {
  const underlines = new Set<number>();
  const changes: ChangeSpec[] = [];
  for (const line of lines) {
    const underline = setextUnderlineAt(state, line.from);
    if (!underline || underlines.has(underline.from)) continue;
    underlines.add(underline.from);
    changes.push(emptyRangeChange(state, underline).changes);
  }
  return { changes, underlines };
}

/** Toggles an ATX heading of the level on the selected lines; a setext heading becomes an ATX one. */
export function toggleHeading(level: number): StateCommand {
  const own = new RegExp(`^#{${level}}[ \\t]+$`);
  return ({ state, dispatch }) => {
    const lines = selectedLines(state);
    if (lines.length === 0) return true;
    const { changes, underlines } = setextClears(state, lines);
    const targets = lines.filter((line) => !underlines.has(line.from));
    const parsed = targets.map((line) => parseLinePrefix(line.text));
    const removing = parsed.length > 0 && parsed.every((p) => own.test(p.marker));
    const marker = removing ? '' : `${'#'.repeat(level)} `;
    targets.forEach((line, index) => {
      const p = parsed[index]!;
      if (marker === p.marker) return;
      if (index === 0 && !removing) {
        const text = p.indent + marker + p.rest;
        if (wouldJoinParagraph(state, line.number, text) || blankAfterBlock(state, line.number)) changes.push({ from: line.from, insert: '\n' });
      }
      const from = line.from + p.indent.length;
      changes.push({ from, to: from + p.marker.length, insert: marker });
    });
    return dispatchChanges(state, dispatch, changes);
  };
}

/** Removes the block markers of the selected lines (their indentation stays), setext underlines too. */
export const clearBlockMarkers: StateCommand = ({ state, dispatch }) => {
  const lines = selectedLines(state);
  const { changes, underlines } = setextClears(state, lines);
  for (const line of lines) {
    if (underlines.has(line.from)) continue;
    const p = parseLinePrefix(line.text);
    if (p.marker === '') continue;
    const from = line.from + p.indent.length;
    changes.push({ from, to: from + p.marker.length });
  }
  return dispatchChanges(state, dispatch, changes);
};

/** Level 0: a plain paragraph; 1 to 6: a heading of that level. */
export function setBlockLevel(level: number): StateCommand {
  return level === 0 ? clearBlockMarkers : toggleHeading(level);
}
