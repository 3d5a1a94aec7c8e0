import { describe, expect, it, vi } from 'vitest';
import { syntaxTree } from '@codemirror/language';
import { defaultEditorRuntime, setMoveDone, toggleTaskAt } from '../src';
import { editorOn } from './commands/fixture';

function toggled(text: string, line: number, moveDone: boolean): { text: string; handled: boolean } {
  const editor = editorOn(text, { moveDoneToBottom: moveDone });
  const handled = toggleTaskAt(editor.view, editor.view.state.doc.line(line).from);
  const out = editor.view.state.doc.toString();
  editor.view.destroy();
  return { text: out, handled };
}

describe('task boxes', () => {
  it.each([
    ['a capital X with a star bullet opens', '* [X] done', 1, false, '* [ ] done'],
    ['an open item with a closing parenthesis is ticked with a lower-case x', '2) [ ] open', 1, false, '2) [x] open'],
    ['indented items tick in place', '- a\n  - [ ] sub', 2, false, '- a\n  - [x] sub'],
    ['move-done on: the first of three sinks below the others', '- [ ] a\n- [ ] b\n- [ ] c', 1, true, '- [ ] b\n- [ ] c\n- [x] a'],
    ['move-done off: nothing moves', '- [ ] a\n- [ ] b\n- [ ] c', 1, false, '- [x] a\n- [ ] b\n- [ ] c'],
    ['a deeper sub-item splits the blocks: sinking never crosses it', '- [ ] a\n  - [ ] sub\n- [ ] b', 1, true, '- [x] a\n  - [ ] sub\n- [ ] b'],
    ['an ordered block is left as it is', '- [ ] a\n- [ ] b\n- [x] c', 2, true, '- [ ] a\n- [x] b\n- [x] c'],
    ['unticking moves an item up among the open ones', '- [ ] a\n- [x] b\n- [x] c', 3, true, '- [ ] a\n- [ ] c\n- [x] b'],
  ])('%s', (_name, before, line, moveDone, after) => {
    expect(toggled(before, line, moveDone)).toEqual({ text: after, handled: true });
  });

  it('a tick adds no line while the first parse has not reached the block (a busy machine, a long note)', () => {
    // Every look at the clock finds the parse's time up, so the first parse stops after its first step.
    let time = 1_000_000;
    const clock = vi.spyOn(Date, 'now').mockImplementation(() => (time += 1000));
    const editor = editorOn('- [ ] a\n- [ ] b\n- [x] c', { moveDoneToBottom: true });
    clock.mockRestore();
    expect(syntaxTree(editor.view.state).length).toBeLessThan(editor.view.state.doc.length);
    toggleTaskAt(editor.view, editor.view.state.doc.line(2).from);
    expect(editor.view.state.doc.toString()).toBe('- [ ] a\n- [x] b\n- [x] c');
    editor.view.destroy();
  });

  it('a line without a task box declines', () => {
    expect(toggled('- plain', 1, true)).toEqual({ text: '- plain', handled: false });
  });

  it('the move-done setting switches in the same view and a tick asks for a light haptic', () => {
    const haptic = vi.fn();
    const editor = editorOn('- [ ] a\n- [ ] b', { runtime: { ...defaultEditorRuntime, haptic } });
    setMoveDone(editor.view, true);
    toggleTaskAt(editor.view, 0);
    expect(editor.view.state.doc.toString()).toBe('- [ ] b\n- [x] a');
    setMoveDone(editor.view, false);
    toggleTaskAt(editor.view, 0);
    expect(editor.view.state.doc.toString()).toBe('- [x] b\n- [x] a');
    expect(haptic).toHaveBeenCalledWith('light');
    editor.view.destroy();
  });
});
