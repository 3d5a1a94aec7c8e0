/** Inserting Markdown constructs: a code block, a link, a wiki link, a table and a thematic break. */
import { EditorSelection, type StateCommand } from '@codemirror/state';
import { blankAfterBlock, blankBeforeText, isBlank, outsideCode, startsBlockAfterParagraph } from '../blocks';

const FENCE = '```';

/** A fenced code block below the cursor's line, or around the selected lines. */
export const insertCodeBlock: StateCommand = outsideCode(({ state, dispatch }) => {
  const main = state.selection.main;
  if (main.empty) {
    const line = state.doc.lineAt(main.head);
    const prefix = !isBlank(line.text) ? '\n\n' : blankAfterBlock(state, line.number) ? '\n' : '';
    const insert = `${prefix}${FENCE}\n\n${FENCE}`;
    const cursor = line.to + prefix.length + FENCE.length + 1;
    dispatch(state.update({ changes: { from: line.to, insert }, selection: EditorSelection.cursor(cursor), userEvent: 'input.format', scrollIntoView: true }));
    return true;
  }
  const from = state.doc.lineAt(main.from).from;
  const to = state.doc.lineAt(main.to).to;
  const text = state.doc.sliceString(from, to);
  const start = from + FENCE.length + 1;
  dispatch(
    state.update({
      changes: { from, to, insert: `${FENCE}\n${text}\n${FENCE}` },
      selection: EditorSelection.range(start, start + text.length),
      userEvent: 'input.format',
      scrollIntoView: true,
    }),
  );
  return true;
});

/** "[selection]()" with the cursor between the parentheses. */
export const insertLink: StateCommand = outsideCode(({ state, dispatch }) => {
  const tr = state.changeByRange((range) => {
    const text = state.doc.sliceString(range.from, range.to);
    let before = '';
    let after = '';
    if (range.empty) {
      const line = state.doc.lineAt(range.from);
      if (isBlank(line.text)) {
        if (blankAfterBlock(state, line.number)) before = '\n';
        if (blankBeforeText(state, line.number)) after = '\n';
      }
    }
    const insert = `${before}[${text}]()${after}`;
    return { changes: { from: range.from, to: range.to, insert }, range: EditorSelection.cursor(range.from + before.length + text.length + 3) };
  });
  dispatch(state.update(tr, { userEvent: 'input.format', scrollIntoView: true }));
  return true;
});

/** "[[selection]]" with the cursor before the closing brackets. */
export const insertWikiLink: StateCommand = outsideCode(({ state, dispatch }) => {
  const tr = state.changeByRange((range) => {
    const text = state.doc.sliceString(range.from, range.to);
    return { changes: { from: range.from, to: range.to, insert: `[[${text}]]` }, range: EditorSelection.cursor(range.from + 2 + text.length) };
  });
  dispatch(state.update(tr, { userEvent: 'input.format', scrollIntoView: true }));
  return true;
});

const TABLE = ['| Колонка | Колонка | Колонка |', '| --- | --- | --- |', '|  |  |  |', '|  |  |  |'].join('\n');

/** A table of three columns and two empty rows below the cursor's line, the cursor in the first header cell. */
export const insertTable: StateCommand = outsideCode(({ state, dispatch }) => {
  const line = state.doc.lineAt(state.selection.main.head);
  const prefix = isBlank(line.text) ? '' : '\n\n';
  const insert = prefix + TABLE + (blankBeforeText(state, line.number) ? '\n' : '');
  const cursor = line.to + prefix.length + 2;
  dispatch(state.update({ changes: { from: line.to, insert }, selection: EditorSelection.cursor(cursor), userEvent: 'input.format', scrollIntoView: true }));
  return true;
});

/** A thematic break below the cursor's line, the cursor on the line after it. */
export const insertRule: StateCommand = outsideCode(({ state, dispatch }) => {
  const line = state.doc.lineAt(state.selection.main.head);
  const prefix = !isBlank(line.text) ? '\n\n' : startsBlockAfterParagraph(state, line.number, '---') ? '\n' : '';
  const insert = `${prefix}---\n`;
  dispatch(
    state.update({ changes: { from: line.to, insert }, selection: EditorSelection.cursor(line.to + insert.length), userEvent: 'input.format', scrollIntoView: true }),
  );
  return true;
});
