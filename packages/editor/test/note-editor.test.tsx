import { redo, undoDepth } from '@codemirror/commands';
import { EditorState } from '@codemirror/state';
import { EditorView, runScopeHandlers } from '@codemirror/view';
import { act, render } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import './jsdom-layout';
import { applyTypography, defaultEditorRuntime, defaultTypography, editorRuntime, isSectionCollapsed, NoteEditor, noteEditorExtensions, type NoteEditorHandle, type NoteEditorProps } from '../src';

const type = (view: EditorView, text: string, at = view.state.selection.main.head) =>
  view.dispatch({ changes: { from: at, insert: text }, selection: { anchor: at + text.length }, userEvent: 'input.type' });

const backspace = (view: EditorView) => runScopeHandlers(view, new KeyboardEvent('keydown', { key: 'Backspace' }), 'editor');

describe('note editor assembly', () => {
  let view: EditorView | undefined;
  afterEach(() => view?.destroy());

  it('without options: the Russian placeholder, no callbacks, editable', () => {
    view = new EditorView({ state: EditorState.create({ extensions: noteEditorExtensions() }), parent: document.body });
    expect(view.dom.querySelector('.cm-placeholder')?.textContent).toBe('Просто пишите. Первая строка станет заголовком, #тег — тегом, а сохранится всё само');
    expect(view.state.readOnly).toBe(false);
    expect(view.state.facet(editorRuntime).wikiExists('Anything')).toBe(false);
    expect(noteEditorExtensions({ readOnly: true }).length).toBe(28);
  });

  it('swaps typography in the running view, keeping selection, undo history and the view itself', () => {
    view = new EditorView({ state: EditorState.create({ extensions: noteEditorExtensions() }), parent: document.body });
    const { contentDOM } = view;
    type(view, 'Привет');
    type(view, ', мир');
    view.dispatch({ selection: { anchor: 2, head: 5 } });
    const depth = undoDepth(view.state);
    applyTypography(view, { ...defaultTypography, compact: true, column: 'full' });
    expect(view.dom.getAttribute('style')).toContain('--p-fs: 14.50px');
    expect(view.dom.getAttribute('style')).toContain('--p-col: none');
    expect(view.contentDOM).toBe(contentDOM);
    expect(view.state.selection.main).toMatchObject({ anchor: 2, head: 5 });
    expect(undoDepth(view.state)).toBe(depth);
    expect(redo(view)).toBe(false);
    expect(view.state.doc.toString()).toBe('Привет, мир');
  });
});

describe('autosave', () => {
  let view: EditorView | undefined;
  const saves: string[] = [];
  beforeEach(() => {
    vi.useFakeTimers();
    saves.length = 0;
    const extensions = noteEditorExtensions({ runtime: { ...defaultEditorRuntime, save: (text) => void saves.push(text) } });
    view = new EditorView({ state: EditorState.create({ extensions }), parent: document.body });
  });
  afterEach(() => {
    view?.destroy();
    vi.useRealTimers();
  });

  it('saves once, 500 ms after typing stops', () => {
    for (let i = 0; i < 30; i++) {
      type(view!, 'a');
      vi.advanceTimersByTime(100);
    }
    expect(saves).toEqual([]);
    vi.advanceTimersByTime(399);
    expect(saves).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(saves).toEqual(['a'.repeat(30)]);
  });

  it('saves at once on blur and not again when the timer would have fired', () => {
    type(view!, 'x');
    view!.contentDOM.dispatchEvent(new FocusEvent('blur'));
    expect(saves).toEqual(['x']);
    vi.advanceTimersByTime(1000);
    expect(saves).toEqual(['x']);
  });

  it('a blur without changes saves nothing; a dispatched change counts like typing', () => {
    view!.contentDOM.dispatchEvent(new FocusEvent('blur'));
    view!.dispatch({ changes: { from: 0, insert: 'from the host' } });
    vi.advanceTimersByTime(500);
    expect(saves).toEqual(['from the host']);
  });

  it('destroying the editor hands over a change that is younger than 500 ms', () => {
    type(view!, 'last words');
    view!.destroy();
    view = undefined;
    expect(saves).toEqual(['last words']);
  });
});

describe('NoteEditor', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const mount = (props: NoteEditorProps = {}) => {
    const ref = createRef<NoteEditorHandle>();
    const onSave = vi.fn();
    const onChange = vi.fn();
    const result = render(<NoteEditor ref={ref} onSave={onSave} onChange={onChange} {...props} />);
    return { ref, onSave, onChange, ...result, view: () => ref.current!.view! };
  };

  it('save hands over a pending change once, and nothing without one', () => {
    const { ref, onSave, view } = mount({ value: 'Текст' });
    ref.current!.save();
    expect(onSave).not.toHaveBeenCalled();
    type(view(), '!', 5);
    ref.current!.save();
    ref.current!.save();
    expect(onSave.mock.calls).toEqual([['Текст!']]);
  });

  it('before mounting and after unmounting the handle answers null and does nothing', () => {
    const { ref, unmount, onSave } = mount();
    const handle = ref.current!;
    unmount();
    expect(handle.view).toBeNull();
    handle.save();
    handle.focus();
    handle.focusStart();
    expect(onSave).not.toHaveBeenCalled();
  });

  it('unmounting 100 ms after a keystroke saves the text exactly once', () => {
    const { unmount, onSave, view } = mount();
    type(view(), 'а');
    vi.advanceTimersByTime(100);
    unmount();
    vi.advanceTimersByTime(1000);
    expect(onSave.mock.calls).toEqual([['а']]);
  });

  it('focusStart moves the cursor to the start and focuses', () => {
    const { ref, view } = mount({ value: 'one two three' });
    view().dispatch({ selection: { anchor: 4, head: 7 } });
    ref.current!.focusStart();
    expect(view().state.selection.main).toMatchObject({ anchor: 0, head: 0 });
    expect(view().hasFocus).toBe(true);
  });

  it('a new value replaces the text, clamps the cursor and reports the change', () => {
    const long = 'x'.repeat(60);
    const { view, rerender, onChange, ref } = mount({ value: long });
    view().dispatch({ selection: { anchor: 50 } });
    rerender(<NoteEditor ref={ref} onChange={onChange} value="0123456789" />);
    expect(view().state.doc.toString()).toBe('0123456789');
    expect(view().state.selection.main.head).toBe(10);
    vi.advanceTimersByTime(500);
    expect(onChange).toHaveBeenLastCalledWith('0123456789');
  });

  it('hands the text on with each save, not per keystroke; every change is told without it', () => {
    const onEdit = vi.fn();
    const { onChange, onSave, view } = mount({ value: 'a', onEdit });
    for (const letter of 'bcd') {
      type(view(), letter, view().state.doc.length);
      vi.advanceTimersByTime(100);
    }
    expect(onEdit).toHaveBeenCalledTimes(3);
    expect(onChange).not.toHaveBeenCalled();
    vi.advanceTimersByTime(400);
    expect(onChange.mock.calls).toEqual([['abcd']]);
    expect(onSave.mock.calls).toEqual([['abcd']]);
  });

  it('a value equal to the text it reported costs no transaction', () => {
    const { view, rerender, onChange, ref } = mount({ value: 'abc' });
    type(view(), 'd', 3);
    const state = view().state;
    rerender(<NoteEditor ref={ref} onChange={onChange} value="abcd" />);
    rerender(<NoteEditor ref={ref} onChange={onChange} value="abcd" />);
    expect(view().state).toBe(state);
  });

  it('Backspace at the very start asks the screen; a selection from the start is deleted as usual', () => {
    const onBackspaceAtStart = vi.fn(() => true);
    const { view } = mount({ value: 'Заголовок', onBackspaceAtStart });
    view().dispatch({ selection: { anchor: 0 } });
    expect(backspace(view())).toBe(true);
    expect(view().state.doc.toString()).toBe('Заголовок');
    view().dispatch({ selection: { anchor: 0, head: 3 } });
    expect(backspace(view())).toBe(true);
    expect(view().state.doc.toString()).toBe('оловок');
    expect(onBackspaceAtStart).toHaveBeenCalledTimes(1);
  });

  it('typography and spell check follow their properties in the same view', () => {
    const { view, rerender, ref } = mount();
    const first = view();
    rerender(<NoteEditor ref={ref} typography={{ ...defaultTypography, family: 'serif' }} spellCheck />);
    expect(view()).toBe(first);
    expect(view().dom.getAttribute('style')).toContain('--p-fs: 17.00px');
    expect(view().contentDOM.spellcheck).toBe(true);
    rerender(<NoteEditor ref={ref} />);
    expect(view().dom.getAttribute('style')).toContain('--p-fs: 16.00px');
    expect(view().contentDOM.spellcheck).toBe(false);
  });

  it('runtime callbacks reach the latest properties', () => {
    const first = vi.fn(() => false);
    const second = vi.fn(() => true);
    const { view, rerender, ref } = mount({ wikiExists: first });
    rerender(<NoteEditor ref={ref} wikiExists={second} />);
    expect(view().state.facet(editorRuntime).wikiExists('Note')).toBe(true);
    expect(first).not.toHaveBeenCalled();
    act(() => view().state.facet(editorRuntime).toggleCollapsed(0));
    expect(isSectionCollapsed(view().state, 0)).toBe(true);
  });

  it('the runtime rewrites image widths in this editor and reports the change', () => {
    const { view, onChange } = mount({ value: 'Фото ![кот](img/cat.png)' });
    act(() => view().state.facet(editorRuntime).setImageWidth('img/cat.png', 240));
    vi.advanceTimersByTime(500);
    expect(onChange).toHaveBeenLastCalledWith('Фото ![кот|240](img/cat.png)');
  });
});
