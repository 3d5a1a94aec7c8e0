import { EditorSelection } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';

/** A line of image links only ("![alt](target)"), blanks around and between them allowed. */
const IMAGE_ROW = /^\s*(?:!\[[^\]]*\]\([^)]*\)\s*)+$/;

const isImageRow = (text: string) => text.trim() !== '' && IMAGE_ROW.test(text);

/**
 * Inserts the Markdown of an image at the main cursor: appended to the image row the cursor is on
 * (or that stands right above the blank line it is on), so that images attached one after another
 * form one row; otherwise as a block of its own after the cursor's line.
 */
export function insertImageMarkdown(view: EditorView, markdown: string): boolean {
  const { state } = view;
  const line = state.doc.lineAt(state.selection.main.head);
  let row = isImageRow(line.text) ? line : null;
  if (!row && line.text.trim() === '' && line.number > 1) {
    const above = state.doc.line(line.number - 1);
    if (isImageRow(above.text)) row = above;
  }
  if (row) {
    const insert = (/\s$/.test(row.text) ? '' : ' ') + markdown;
    view.dispatch({ changes: { from: row.to, insert }, selection: EditorSelection.cursor(row.to + insert.length), scrollIntoView: true, userEvent: 'input' });
    return true;
  }
  const prefix = line.text.trim() === '' ? '' : '\n\n';
  const insert = `${prefix}${markdown}\n`;
  view.dispatch({ changes: { from: line.to, insert }, selection: EditorSelection.cursor(line.to + insert.length), scrollIntoView: true, userEvent: 'input' });
  return true;
}
