import { undo } from '@codemirror/commands';
import { EditorSelection, Transaction } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { describe, expect, it } from 'vitest';
import { editorOn, show } from './fixture';

/** Types the text character by character the way the view does: the input handlers first, else a plain insert. */
function type(view: EditorView, text: string): void {
  for (const ch of text) {
    const { from, to } = view.state.selection.main;
    const handlers = view.state.facet(EditorView.inputHandler);
    const insert = () => view.state.update({ changes: { from, to, insert: ch } });
    if (handlers.some((handler) => handler(view, from, to, ch, insert))) continue;
    view.dispatch({ changes: { from, to, insert: ch }, selection: EditorSelection.cursor(from + ch.length), userEvent: 'input.type' });
  }
}

function typed(marked: string, text: string): string {
  const editor = editorOn(marked);
  type(editor.view, text);
  const out = editor.text();
  editor.view.destroy();
  return out;
}

describe('typing rules', () => {
  it.each([
    ['"[]" and a space on an empty line make an open task', '⸱', '[] ', '- [ ] ⸱'],
    ['after a number the number stays', '⸱', '3. [] ', '3. [ ] ⸱'],
    ['after a star bullet the bullet stays', '⸱', '* [] ', '* [ ] ⸱'],
    ['inside a fenced code block nothing happens', '```\n⸱\n```', '[] ', '```\n[] ⸱\n```'],
    ['a space just inside a closing mark lands after it', '**bold⸱**', ' ', '**bold** ⸱'],
    ['a space just after an opening mark lands before it', '==⸱hi==', ' ', ' ⸱==hi=='],
    ['a space with the whole bold content selected replaces the bold word', 'a **⟨bold⟩** b', ' ', 'a  ⸱ b'],
    ['a lone "-" under paragraph text goes one blank line down', 'para\n⸱', '-', 'para\n\n-⸱'],
    ['a lone "=" likewise (no heading underline)', 'para\n⸱', '=', 'para\n\n=⸱'],
    ['"-" under a list item is typed normally', '- a\n⸱', '-', '- a\n-⸱'],
    ['"-" under a blank line is typed normally', 'para\n\n⸱', '-', 'para\n\n-⸱'],
    ['"-" inside code is typed normally', '```\nx\n⸱\n```', '-', '```\nx\n-⸱\n```'],
    ['"- " at the start of a paragraph keeps its second line a paragraph', '⸱one\ntwo', '- ', '- ⸱one\n\ntwo'],
    ['"> " at the start of a paragraph keeps its second line out of the quote', '⸱one\ntwo', '> ', '> ⸱one\n\ntwo'],
    ['plain letters change nothing around them', 'one⸱\n- two', 'x', 'onex⸱\n- two'],
  ])('%s', (_name, before, text, after) => {
    expect(typed(before, text)).toBe(after);
  });

  it('edits from sync and edits without an input event get no separator', () => {
    const editor = editorOn('one\ntwo');
    editor.view.dispatch({ changes: { from: 0, insert: '- ' }, annotations: Transaction.remote.of(true), userEvent: 'input.type' });
    editor.view.dispatch({ changes: { from: 0, insert: '> ' } });
    expect(editor.view.state.doc.toString()).toBe('> - one\ntwo');
    editor.view.destroy();
  });

  it('the separator is undone with the typing that caused it', () => {
    const editor = editorOn('⸱one\ntwo');
    type(editor.view, '- ');
    expect(show(editor.view.state)).toBe('- ⸱one\n\ntwo');
    undo(editor.view);
    expect(editor.view.state.doc.toString()).toBe('one\ntwo');
    editor.view.destroy();
  });
});
