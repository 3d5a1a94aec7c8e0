import { undo } from '@codemirror/commands';
import { syntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import './jsdom-layout';
import { noteEditorExtensions } from '../src';

// A long note of many blocks with code in other languages, so that its parse is a mixed one and takes
// far longer than the library's budget for the parse of one change.
const longNote = Array.from(
  { length: 5000 },
  (_, i) => `## Раздел ${i}\n\nАбзац ${i} с **жирным**, [[ссылкой ${i}]] и #тег${i % 7}.\n\n- пункт\n- пункт ${i}\n\n\`\`\`js\nconst x${i} = ${i};\n\`\`\`\n`,
).join('\n');

const whole = (view: EditorView) => syntaxTree(view.state).length === view.state.doc.length;

describe('the syntax tree of a long note', () => {
  let view: EditorView | undefined;
  afterEach(() => view?.destroy());
  const open = () => {
    view = new EditorView({ state: EditorState.create({ doc: longNote, extensions: noteEditorExtensions() }), parent: document.body });
    return view;
  };

  it('reaches the end of the text while nothing is typed', async () => {
    const editor = open();
    expect(whole(editor)).toBe(false);
    await vi.waitFor(() => expect(whole(editor)).toBe(true), { timeout: 15_000, interval: 20 });
  });

  it('stays whole through letters typed at the end right after opening, and through an undo', () => {
    const editor = open();
    editor.dispatch({ selection: { anchor: editor.state.doc.length }, scrollIntoView: true });
    for (const letter of 'абвгд') {
      const at = editor.state.doc.length;
      editor.dispatch({ changes: { from: at, insert: letter }, selection: { anchor: at + 1 }, userEvent: 'input.type' });
      expect(whole(editor)).toBe(true);
    }
    // The letters are one undo step or several, as the machine's pace groups them.
    while (undo(editor));
    expect(editor.state.doc.toString()).toBe(longNote);
    expect(whole(editor)).toBe(true);
  });
});
