import type { EditorView } from '@codemirror/view';
import { moveDoneFacet, toggleTaskAt } from '@pernoka/editor';
import { ThemeProvider, ToastProvider } from '@pernoka/ui';
import { act, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import '../../../../editor/test/jsdom-layout';
import { AppProvider } from '../../../src/app';
import { activeEditor } from '../../../src/app/active-editor';
import { NoteEditorScreen } from '../../../src/screens/editor';
import { bootedWithVault } from '../../controller/fake-app-host';

/** The screen on the note, with the editor preferences given in the stored appearance record. */
async function openScreen(files: Record<string, string>, path: string, editorPrefs: Record<string, unknown> = {}) {
  const harness = await bootedWithVault(files);
  const storage = {
    getItem: (key: string) => (key === 'pernoka.appearance' ? JSON.stringify({ editor: editorPrefs }) : null),
    setItem: () => {},
  };
  await act(async () => {
    render(
      <ThemeProvider storage={storage} rootElement={null}>
        <ToastProvider>
          <AppProvider host={harness.controller.host} controller={harness.controller}>
            <NoteEditorScreen path={path} />
          </AppProvider>
        </ToastProvider>
      </ThemeProvider>,
    );
  });
  await waitFor(() => expect(activeEditor()?.view).toBeTruthy());
  return { ...harness, editor: () => activeEditor()!.view as EditorView };
}

const wikiClasses = () => [...document.querySelectorAll('.cm-p-wiki')].map((el) => `${el.textContent}:${el.classList.contains('cm-p-wiki-dangling') ? 'missing' : 'found'}`);

describe('note editor screen: links, wiki links and tasks', () => {
  it('wiki links with a heading and an alias, and links to vault files other than notes, are drawn as existing', async () => {
    await openScreen(
      { 'Plan.md': '# Plan\n\nbody', 'Note.md': '# Note\n\n[[Plan#Intro|the plan]] [[picture.jpg]] [[Images/photo.png]] [[Gone]]', 'picture.jpg': 'x', 'Images/photo.png': 'y' },
      'Note.md',
    );
    await waitFor(() => expect(wikiClasses()).toContain('picture.jpg:found'));
    expect(wikiClasses()).toContain('Images/photo.png:found');
    expect(wikiClasses()).toContain('Gone:missing');
    expect(wikiClasses().some((entry) => entry.endsWith('the plan:found'))).toBe(true);
  });

  it('a refused link target is said so in a toast and never reaches the system', async () => {
    const s = await openScreen({ 'Note.md': '# Note\n\n[run](../../x.exe)' }, 'Note.md');
    const openExternal = vi.spyOn(s.controller.host, 'openExternal');
    const openAttachment = vi.spyOn(s.controller.host, 'openAttachment');
    const link = document.querySelector('.cm-p-link')!;
    await act(async () => void link.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 1 })));
    await screen.findByText('Такие ссылки из заметок не открываются');
    expect(openExternal).not.toHaveBeenCalled();
    expect(openAttachment).not.toHaveBeenCalled();
  });

  it('the move-done setting reaches the editor: a ticked task sinks', async () => {
    const s = await openScreen({ 'Tasks.md': '# Tasks\n\n- [ ] a\n- [ ] b' }, 'Tasks.md', { moveDone: true });
    await waitFor(() => expect(s.editor().state.facet(moveDoneFacet)).toBe(true));
    act(() => void toggleTaskAt(s.editor(), 0));
    expect(s.editor().state.doc.toString()).toBe('- [ ] b\n- [x] a');
  });
});
