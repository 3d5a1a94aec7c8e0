import type { EditorView } from '@codemirror/view';
import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { openScreen } from './open-screen';
import { activeEditor } from '../../../src/app/active-editor';
import { NoteEditorScreen } from '../../../src/screens/editor';
import { bootedWithVault, settle } from '../../controller/fake-app-host';
import { mountWithApp } from '../../shell/render';

const typeAtEnd = (view: EditorView, text: string) =>
  act(() => view.dispatch({ changes: { from: view.state.doc.length, insert: text }, userEvent: 'input.type' }));

/** Lets the controller write what it was handed. */
const written = (controller: Parameters<typeof settle>[0]) => act(() => settle(controller));

describe('note editor screen: opening', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['a title heading goes to the title field, the rest to the editor', { 'Plan.md': '# Plan\n\nthe body' }, 'Plan.md', 'Plan', 'the body'],
    ['a note without a heading shows its file name while the title stays empty', { 'Ideas.md': 'just text' }, 'Ideas.md', 'Ideas', 'just text'],
    ['a file named like an untitled note shows the empty field', { 'Без названия.md': 'text' }, 'Без названия.md', '', 'text'],
    ['a missing note opens empty, its file name in the title field', {}, 'Gone.md', 'Gone', ''],
  ])('%s', async (_name, files, path, field, body) => {
    const { title, editor, save, controller } = await openScreen(files, path);
    expect(title().value).toBe(field);
    expect(editor().state.doc.toString()).toBe(body);
    await written(controller);
    expect(save).not.toHaveBeenCalled();
  });

  it('shows a read error with a retry, and the note once reading works again', async () => {
    const harness = await bootedWithVault({ 'Plan.md': '# Plan\n\nbody' });
    const read = vi.spyOn(harness.controller, 'readNote').mockRejectedValueOnce(new Error('EIO'));
    const view = await mountWithApp(<NoteEditorScreen path="Plan.md" />, harness.controller);
    await screen.findByText('Не удалось прочитать файл. Он остался на диске — можно открыть его другим редактором');
    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await waitFor(() => expect(view.container.querySelector('.cm-content')).not.toBeNull());
    expect((screen.getByRole('textbox', { name: 'Название заметки' }) as HTMLInputElement).value).toBe('Plan');
    expect(read).toHaveBeenCalledTimes(2);
  });
});

describe('note editor screen: saving', () => {
  afterEach(() => vi.useRealTimers());

  it('saves the editor text once, 500 ms after the last keystroke, into the note file with its title', async () => {
    const s = await openScreen({ 'Plan.md': '# Plan\n\nbody' }, 'Plan.md');
    vi.useFakeTimers();
    for (const ch of ' and more') {
      await typeAtEnd(s.editor(), ch);
      await act(() => vi.advanceTimersByTimeAsync(100));
    }
    await act(() => vi.advanceTimersByTimeAsync(399));
    expect(s.save).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(s.save.mock.calls).toEqual([['Plan.md', '# Plan\n\nbody and more']]);
    vi.useRealTimers();
    await written(s.controller);
    expect(s.file()).toContain('# Plan\n\nbody and more');
  });

  it.each(['pagehide', 'beforeunload'])('saves at once on %s, and nothing when nothing changed', async (event) => {
    const s = await openScreen({ 'Plan.md': '# Plan\n\nbody' }, 'Plan.md');
    act(() => void window.dispatchEvent(new Event(event)));
    expect(s.save).not.toHaveBeenCalled();
    await typeAtEnd(s.editor(), '!');
    act(() => void window.dispatchEvent(new Event(event)));
    expect(s.save.mock.calls).toEqual([['Plan.md', '# Plan\n\nbody!']]);
    act(() => void s.editor().contentDOM.dispatchEvent(new FocusEvent('blur')));
    expect(s.save).toHaveBeenCalledTimes(1);
  });

  it('saves at once when the editor loses the focus', async () => {
    const s = await openScreen({ 'Plan.md': 'body' }, 'Plan.md');
    await typeAtEnd(s.editor(), '.');
    act(() => void s.editor().contentDOM.dispatchEvent(new FocusEvent('blur')));
    expect(s.save.mock.calls).toEqual([['Plan.md', 'body.']]);
  });

  it('saves a typed title once after its pause, joined with the body; a title typed just before leaving is not lost', async () => {
    const s = await openScreen({ 'Ideas.md': 'just text' }, 'Ideas.md');
    vi.useFakeTimers();
    fireEvent.change(s.title(), { target: { value: 'N' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    fireEvent.change(s.title(), { target: { value: 'New' } });
    await act(() => vi.advanceTimersByTimeAsync(499));
    expect(s.save).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(s.save.mock.calls).toEqual([['Ideas.md', '# New\n\njust text']]);
    fireEvent.change(s.title(), { target: { value: 'Newer' } });
    s.unmount();
    expect(s.save.mock.calls.at(-1)).toEqual(['Ideas.md', '# Newer\n\njust text']);
  });

  it('leaving the title field saves a changed title at once, and an untouched one not at all', async () => {
    const s = await openScreen({ 'Plan.md': '# Plan\n\nbody' }, 'Plan.md');
    fireEvent.focus(s.title());
    fireEvent.blur(s.title());
    expect(s.save).not.toHaveBeenCalled();
    fireEvent.change(s.title(), { target: { value: 'Plans' } });
    fireEvent.blur(s.title());
    expect(s.save.mock.calls).toEqual([['Plan.md', '# Plans\n\nbody']]);
  });

  it('editing only the body of a note without a heading saves no heading', async () => {
    const s = await openScreen({ 'Ideas.md': 'just text' }, 'Ideas.md');
    await typeAtEnd(s.editor(), '!');
    act(() => activeEditor()!.save());
    expect(s.save.mock.calls).toEqual([['Ideas.md', 'just text!']]);
  });

  it('typing into a missing note writes its file again', async () => {
    const s = await openScreen({}, 'Gone.md');
    await typeAtEnd(s.editor(), 'back again');
    act(() => activeEditor()!.save());
    await written(s.controller);
    expect(s.file()).toContain('back again');
  });
});

describe('note editor screen: status line and tags', () => {
  afterEach(() => vi.useRealTimers());

  it('counts the words and shows the tags at once on opening, and follows typing once it rests', async () => {
    const s = await openScreen({ 'Plan.md': '# Plan\n\nодин два #дом' }, 'Plan.md');
    const status = () => s.container.querySelector('.pa-editor__status')!.textContent;
    const tags = () => [...s.container.querySelectorAll('.pa-editor__tag')].map((el) => el.textContent);
    expect(status()).toContain('4 слова');
    expect(tags()).toEqual(['#дом']);
    vi.useFakeTimers();
    await typeAtEnd(s.editor(), ' три #сад');
    expect(status()).toContain('4 слова');
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(status()).toContain('4 слова');
    // The editor hands its text over 500 ms after the last key.
    await act(() => vi.advanceTimersByTimeAsync(100));
    expect(status()).toContain('6 слов');
    expect(tags()).toEqual(['#дом', '#сад']);
  });
});

describe('note editor screen: title field and editor', () => {
  it('Enter in the title moves to the start of the body without a line break', async () => {
    const s = await openScreen({ 'Plan.md': '# Plan\n\nbody' }, 'Plan.md');
    const view = s.editor();
    act(() => view.dispatch({ selection: { anchor: 3 } }));
    fireEvent.keyDown(s.title(), { key: 'Enter' });
    expect(view.state.selection.main.head).toBe(0);
    expect(view.state.doc.toString()).toBe('body');
    expect(s.title().value).toBe('Plan');
  });

  it('Backspace at the start of the body goes to an empty title field, and does nothing with a title', async () => {
    const run = (view: EditorView) => {
      act(() => view.dispatch({ selection: { anchor: 0 } }));
      fireEvent.keyDown(view.contentDOM, { key: 'Backspace' });
    };
    const untitled = await openScreen({ 'Без названия.md': 'text' }, 'Без названия.md');
    run(untitled.editor());
    expect(document.activeElement).toBe(untitled.title());
    untitled.unmount();
    const titled = await openScreen({ 'Plan.md': '# Plan\n\nbody' }, 'Plan.md');
    run(titled.editor());
    expect(document.activeElement).not.toBe(titled.title());
    expect(titled.editor().state.doc.toString()).toBe('body');
  });

  it('clears the active editor when the screen goes', async () => {
    const s = await openScreen({ 'Plan.md': 'body' }, 'Plan.md');
    expect(activeEditor()).not.toBeNull();
    s.unmount();
    expect(activeEditor()).toBeNull();
  });

  it('switching to simple mode turns raw mode off; the raw button exists only in pro mode', async () => {
    const s = await openScreen({ 'Plan.md': 'body' }, 'Plan.md');
    expect(screen.queryByRole('button', { name: 'Показать всю разметку' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Простой режим' }));
    fireEvent.click(screen.getByRole('button', { name: 'Показать всю разметку' }));
    expect(s.controller.getState().rawMode).toBe(true);
    expect(s.editor().contentDOM.classList.contains('cm-p-raw')).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Профессиональный режим' }));
    expect(s.controller.getState().rawMode).toBe(false);
    expect(screen.queryByRole('button', { name: 'Показать всю разметку' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Простой режим' }).getAttribute('aria-pressed')).toBe('false');
  });
});

describe('note editor screen: files and moves', () => {
  it('a drop attaches the files in turn and inserts each, then imports the notes into the folder filter and opens the first', async () => {
    const s = await openScreen({ 'Plan.md': 'body' }, 'Plan.md');
    act(() => s.controller.patch({ folder: 'Inbox' }));
    const order: string[] = [];
    vi.spyOn(s.controller, 'attachImage').mockImplementation(async (file) => {
      order.push(`attach ${file.name}`);
      return { path: `Images/${file.name}`, markdown: `![](Images/${file.name})` };
    });
    vi.spyOn(s.controller, 'importDroppedNotes').mockImplementation(async (files, folder) => {
      order.push(`import ${files.map((f) => f.name).join(',')} into ${folder}`);
      return ['Inbox/a.md'];
    });
    const open = vi.spyOn(s.controller, 'openNote').mockImplementation(() => undefined);
    const files = [new File(['# A'], 'a.md'), new File([new Uint8Array([1])], 'b.png'), new File([new Uint8Array([2])], 'c.png')];
    const surface = s.container.querySelector('.pa-editor__surface')!;
    await act(async () => void fireEvent.drop(surface, { dataTransfer: { types: ['Files'], files } }));
    await waitFor(() => expect(open).toHaveBeenCalledWith('Inbox/a.md'));
    expect(order).toEqual(['attach b.png', 'attach c.png', 'import a.md into Inbox']);
    expect(s.editor().state.doc.toString()).toBe('body\n\n![](Images/b.png) ![](Images/c.png)\n');
  });

  it('a rename of the open note keeps the editor and its text, and later saves go to the new name', async () => {
    const s = await openScreen({ 'Plan.md': '# Plan\n\nbody' }, 'Plan.md');
    const view = s.editor();
    await typeAtEnd(view, '!');
    vi.spyOn(s.controller, 'movedFrom').mockReturnValue(true);
    await act(async () => void s.rerender(<NoteEditorScreen path="Renamed.md" />));
    expect(s.editor()).toBe(view);
    expect(s.title().value).toBe('Plan');
    act(() => activeEditor()!.save());
    expect(s.save.mock.calls.at(-1)).toEqual(['Renamed.md', '# Plan\n\nbody!']);
  });

  it('an encrypted note that stays locked shows that it is encrypted, not an empty editor', async () => {
    const harness = await bootedWithVault({ 'Secret.md.enc': 'not a container' });
    vi.spyOn(harness.controller, 'openEncrypted').mockResolvedValue(null);
    const view = await mountWithApp(<NoteEditorScreen path="Secret.md.enc" />, harness.controller);
    await screen.findByText('Заметка зашифрована. Ключ только у вас · AES-256');
    expect(view.container.querySelector('.cm-content')).toBeNull();
  });
});
