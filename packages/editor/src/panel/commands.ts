/**
 * The formatting panel's own commands: callout, small text, superscript, subscript, a collapsible
 * block and a quote's author line. Like the other formatting commands they change nothing inside
 * code and mark their transactions as formatting.
 */
import { EditorSelection, type EditorState, type StateCommand, type TransactionSpec } from '@codemirror/state';
import type { Command } from '@codemirror/view';
import { blankBeforeText, outsideCode } from '../blocks';
import { parseLinePrefix } from '../commands/block-markers';
import { toggleInlineMarkup } from '../commands/inline';
import { onView } from './view-watch';

/** Replaces the cursor line with the text, adding a line break after it when the old line was a blank one before text. */
function replaceCursorLine(state: EditorState, text: string, cursorIn: (from: number) => number): TransactionSpec | null {
  const line = state.doc.lineAt(state.selection.main.head);
  if (text === line.text) return null;
  const insert = blankBeforeText(state, line.number) ? `${text}\n` : text;
  return {
    changes: { from: line.from, to: line.to, insert },
    selection: EditorSelection.cursor(cursorIn(line.from)),
    userEvent: 'input.format',
    scrollIntoView: true,
  };
}

const lineCommand = (next: (state: EditorState) => { text: string; cursor?: (from: number) => number } | null): StateCommand =>
  outsideCode(({ state, dispatch }) => {
    const result = next(state);
    if (!result) return false;
    const spec = replaceCursorLine(state, result.text, result.cursor ?? ((from) => from + result.text.length));
    if (!spec) return false;
    dispatch(state.update(spec));
    return true;
  });

const LEAD = /^\s*/;
const CALLOUT_PREFIX = /^>\s*\[![^\]]*\]\s?/;

export const toggleCalloutCommand: StateCommand = lineCommand((state) => {
  const text = state.doc.lineAt(state.selection.main.head).text;
  const lead = LEAD.exec(text)![0];
  const rest = text.slice(lead.length);
  const callout = CALLOUT_PREFIX.exec(rest);
  if (callout) return { text: lead + rest.slice(callout[0].length) };
  return { text: `${lead}> [!note] ${rest.replace(/^>\s?/, '')}` };
});

const SMALL_LINE = /^\s*<small>(.*)<\/small>\s*$/;

export const toggleSmallCommand: StateCommand = (target) => {
  if (!target.state.selection.main.empty) return toggleInlineMarkup('<small>', '</small>')(target);
  return lineCommand((state) => {
    const text = state.doc.lineAt(state.selection.main.head).text;
    const inner = SMALL_LINE.exec(text);
    return { text: inner ? inner[1]! : `<small>${text}</small>` };
  })(target);
};

export const insertDetailsCommand: StateCommand = outsideCode(({ state, dispatch }) => {
  const line = state.doc.lineAt(state.selection.main.head);
  const { rest } = parseLinePrefix(line.text);
  const lines = ['<details>', `<summary>${rest.trim()}</summary>`, '', '', '', '', '</details>'];
  const text = lines.join('\n');
  const insert = blankBeforeText(state, line.number) ? `${text}\n` : text;
  // The third of the four empty lines: after "<details>\n<summary>…</summary>\n\n\n".
  const cursor = line.from + lines[0]!.length + 1 + lines[1]!.length + 1 + 2;
  dispatch(
    state.update({ changes: { from: line.from, to: line.to, insert }, selection: EditorSelection.cursor(cursor), userEvent: 'input.format', scrollIntoView: true }),
  );
  return true;
});

const QUOTE_LINE = /^\s*>/;
const AUTHOR_LINE = /^\s*>\s*—/;

export const insertQuoteAuthorCommand: StateCommand = outsideCode(({ state, dispatch }) => {
  const line = state.doc.lineAt(state.selection.main.head);
  if (!QUOTE_LINE.test(line.text)) return false;
  if (AUTHOR_LINE.test(line.text)) {
    dispatch(state.update({ selection: EditorSelection.cursor(line.to), userEvent: 'input.format', scrollIntoView: true }));
    return true;
  }
  const insert = `\n${LEAD.exec(line.text)![0]}> — `;
  dispatch(
    state.update({ changes: { from: line.to, insert }, selection: EditorSelection.cursor(line.to + insert.length), userEvent: 'input.format', scrollIntoView: true }),
  );
  return true;
});

export const toggleCallout: Command = onView(toggleCalloutCommand);
export const toggleSmall: Command = onView(toggleSmallCommand);
export const toggleSuperscript: Command = onView(toggleInlineMarkup('<sup>', '</sup>'));
export const toggleSubscript: Command = onView(toggleInlineMarkup('<sub>', '</sub>'));
export const insertDetails: Command = onView(insertDetailsCommand);
export const insertQuoteAuthor: Command = onView(insertQuoteAuthorCommand);
