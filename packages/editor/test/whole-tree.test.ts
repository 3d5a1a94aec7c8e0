import { undo } from '@codemirror/commands';
import { syntaxTree } from '@codemirror/language';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { afterEach, describe, expect, it, vi } from 'vitest';
import './jsdom-layout';
import { noteEditorExtensions, wholeTreeCompletion } from '../src';

// A long note of many blocks with code in other languages, so that its parse is a mixed one and takes
// far longer than the library's budget for the parse of one change.
const longNote = Array.from(
  { length: 5000 },
  (_, i) => `## Раздел ${i}\n\nАбзац ${i} с **жирным**, [[ссылкой ${i}]] и #тег${i % 7}.\n\n- пункт\n- пункт ${i}\n\n\`\`\`js\nconst x${i} = ${i};\n\`\`\`\n`,
).join('\n');

const whole = (view: EditorView) => syntaxTree(view.state).length === view.state.doc.length;

/**
 * A clock that moves `step` ms at each reading. The parser reads it after each step of its work, so its
 * budgets run out after as much work on any machine: at 0.002 ms a reading, a whole parse of the note
 * (some 30,000 readings) overruns the budget of one change, and the parse of a letter (some 3,000) does not.
 */
function stepClock(step: number) {
  let now = Date.now();
  return vi.spyOn(Date, 'now').mockImplementation(() => (now += step));
}

describe('the syntax tree of a long note', () => {
  let view: EditorView | undefined;
  afterEach(() => {
    vi.restoreAllMocks();
    view?.destroy();
  });
  const open = () => {
    view = new EditorView({ state: EditorState.create({ doc: longNote, extensions: noteEditorExtensions() }), parent: document.body });
    return view;
  };
  const typeAtEnd = (editor: EditorView, text: string) => {
    const at = editor.state.doc.length;
    editor.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: 'input.type' });
  };
  const completedInBackground = async (editor: EditorView) => {
    vi.restoreAllMocks();
    await vi.waitFor(
      () => {
        expect(whole(editor)).toBe(true);
        expect(editor.state.field(wholeTreeCompletion).left).toBe(false);
      },
      { timeout: 15_000, interval: 20 },
    );
  };

  it('reaches the end of the text while nothing is typed', async () => {
    const editor = open();
    expect(whole(editor)).toBe(false);
    await completedInBackground(editor);
  });

  it('stays whole through letters typed at the end right after opening, and through an undo', () => {
    stepClock(0.002);
    const editor = open();
    editor.dispatch({ selection: { anchor: editor.state.doc.length }, scrollIntoView: true });
    for (const letter of 'абвгд') {
      typeAtEnd(editor, letter);
      expect(whole(editor)).toBe(true);
    }
    while (undo(editor));
    expect(editor.state.doc.toString()).toBe(longNote);
    expect(whole(editor)).toBe(true);
  });

  it('leaves the tree to the background when completing it overruns its bound, or it is lost again soon after', async () => {
    // A clock that runs a second a reading: completing the tree runs out of time at once.
    stepClock(1000);
    const slow = open();
    typeAtEnd(slow, 'а');
    expect(whole(slow)).toBe(false);
    expect(slow.state.field(wholeTreeCompletion).left).toBe(true);
    await completedInBackground(slow);
    slow.destroy();

    stepClock(0.002);
    const editor = open();
    typeAtEnd(editor, 'а');
    expect(whole(editor)).toBe(true);
    // A long text pasted at the start: its own parse overruns the budget of a change and the tree is lost.
    editor.dispatch({ changes: { from: 0, insert: longNote }, userEvent: 'input.paste' });
    expect(whole(editor)).toBe(false);
    // The next letter, moments after the last completion, leaves it to the background.
    typeAtEnd(editor, 'б');
    expect(whole(editor)).toBe(false);
    expect(editor.state.field(wholeTreeCompletion).left).toBe(true);
    await completedInBackground(editor);
  });
});
