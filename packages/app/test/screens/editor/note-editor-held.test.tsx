import type { EditorView } from '@codemirror/view';
import { undo } from '@codemirror/commands';
import { act, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { openScreen } from './open-screen';
import { activeEditor } from '../../../src/app/active-editor';
import { NoteEditorScreen } from '../../../src/screens/editor';
import { settle } from '../../controller/fake-app-host';

const typeAt = (view: EditorView, at: number, text: string) =>
  act(() => view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: 'input.type' }));

const written = (controller: Parameters<typeof settle>[0]) => act(() => settle(controller));

describe('note editor screen: the note it holds', () => {
  it('turning to another note writes what is pending of the last one to its own file, never to the next one', async () => {
    const s = await openScreen({ 'A.md': '# A\n\nтекст A', 'B.md': '# B\n\nтекст B' }, 'A.md');
    await typeAt(s.editor(), s.editor().state.doc.length, ' и ещё');
    await act(async () => void s.rerender(<NoteEditorScreen path="B.md" />));
    await waitFor(() => expect(s.title().value).toBe('B'));
    await written(s.controller);
    expect(s.save.mock.calls).toEqual([['A.md', '# A\n\nтекст A и ещё']]);
    expect(s.file('A.md')).toBe('# A\n\nтекст A и ещё');
    expect(s.file('B.md')).toBe('# B\n\nтекст B');
  });

  it('takes a tag rename of the open note as one change: the caret stays, and undo takes back only the typing', async () => {
    const s = await openScreen({ 'Plan.md': '# Plan\n\nпервая строка\n\n#черновик в конце' }, 'Plan.md');
    const view = s.editor();
    await typeAt(view, 'первая'.length, ' моя');
    await act(() => activeEditor()!.save());
    await written(s.controller);
    await act(async () => void (await s.controller.renameTag('черновик', 'набросок')));
    await written(s.controller);
    expect(view.state.doc.toString()).toBe('первая моя строка\n\n#набросок в конце');
    expect(s.editor()).toBe(view);
    expect(view.state.selection.main.head).toBe('первая моя'.length);
    act(() => void undo(view));
    expect(view.state.doc.toString()).toBe('первая строка\n\n#набросок в конце');
    expect(s.title().value).toBe('Plan');
  });
});
