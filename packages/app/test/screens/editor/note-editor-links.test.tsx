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

describe('note editor screen: which note a link opens', () => {
  // Beta.md is titled otherwise than its file; Gamma lies in a folder; the sprint note has a blank in
  // its name, which a Notion export writes as "%20".
  const vault = {
    'Beta.md': '# Beta Бет\n\nвторая',
    'Projects/Gamma.md': '# Gamma\n\nв папке',
    'Design/Design Sprint.md': '# Design Sprint\n\nиз Notion',
  };
  const click = (element: Element) =>
    act(async () => void element.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0, detail: 1 })));
  const notesOnDisk = (s: Awaited<ReturnType<typeof openScreen>>) =>
    Object.keys(s.storage.snapshot()).filter((path) => path.endsWith('.md') && !path.startsWith('.pernoka/')).sort();

  it.each([
    ['a wiki link by title', '[[Beta Бет]]', '.cm-p-wiki', 'Beta.md'],
    ['a wiki link by file name', '[[Beta]]', '.cm-p-wiki', 'Beta.md'],
    ['a wiki link by path', '[[Projects/Gamma]]', '.cm-p-wiki', 'Projects/Gamma.md'],
    ['a wiki link by path, to a heading', '[[Projects/Gamma#Цели]]', '.cm-p-wiki', 'Projects/Gamma.md'],
    ['a Markdown link by file name', '[beta](Beta.md)', '.cm-p-link', 'Beta.md'],
    ['a Markdown link with percent escapes', '[Design Sprint](Design/Design%20Sprint.md)', '.cm-p-link', 'Design/Design Sprint.md'],
    ['a Markdown link with a fragment', '[раздел](Beta.md#Раздел)', '.cm-p-link', 'Beta.md'],
  ])('%s opens that note, drawn as existing and without a file card', async (_case, link, selector, target) => {
    const s = await openScreen({ ...vault, 'Links.md': `# Links\n\nсм. ${link} дальше` }, 'Links.md');
    await waitFor(() => expect(document.querySelector(selector)).not.toBeNull());
    expect(document.querySelector('.cm-p-wiki-dangling')).toBeNull();
    expect(document.querySelector('.cm-p-file')).toBeNull();
    await click(document.querySelector(selector)!);
    await waitFor(() => expect(s.controller.getState().route).toEqual({ name: 'note', id: target }));
    await s.controller.writes.settled();
    expect(notesOnDisk(s)).toEqual(['Beta.md', 'Design/Design Sprint.md', 'Links.md', 'Projects/Gamma.md']);
  });

  it('a wiki link to a missing note is drawn missing and creates that note', async () => {
    const s = await openScreen({ ...vault, 'Links.md': '# Links\n\nсм. [[Delta]] дальше' }, 'Links.md');
    await waitFor(() => expect(wikiClasses()).toEqual(['Delta:missing']));
    await click(document.querySelector('.cm-p-wiki')!);
    await waitFor(() => expect(s.controller.getState().route).toEqual({ name: 'note', id: 'Delta.md' }));
    expect(notesOnDisk(s)).toContain('Delta.md');
  });
});
