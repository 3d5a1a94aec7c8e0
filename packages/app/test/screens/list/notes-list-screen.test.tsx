// The notes list on a booted controller: whole lists up to 100 rows, a window with spacers above;
// an encrypted note's row and menu; an attachment folder's files instead of notes.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NotesListScreen } from '../../../src/screens/list/NotesListScreen';
import type { AppController as Controller } from '../../../src/controller';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp, resizeWindow } from '../../shell/render';

/** `count` notes, and the title sort so that no month caption adds a row. */
async function listOf(count: number) {
  const files: Record<string, string> = {};
  for (let i = 0; i < count; i++) files[`n${String(i).padStart(3, '0')}.md`] = `# Заметка ${i}\n\nтекст`;
  const harness = await bootedWithVault(files);
  harness.controller.setSortMode(null, 'title');
  resizeWindow(1400);
  const view = await mountWithApp(<NotesListScreen />, harness.controller);
  return { ...harness, view };
}

const spacers = (container: HTMLElement) =>
  [...container.querySelectorAll('[role=list] > div[aria-hidden=true]')].map((el) => (el as HTMLElement).style.blockSize);

afterEach(() => vi.useRealTimers());

describe('NotesListScreen', () => {
  it.each([
    [100, 100, []],
    [101, 52, ['3626px']],
  ])('%i notes render %i rows with spacers %j', async (count, rendered, expected) => {
    const { view } = await listOf(count);
    expect(view.container.querySelectorAll('.pa-row').length).toBe(rendered);
    expect(spacers(view.container)).toEqual(expected);
  });

  it("tells a row's age anew at the next change of the state, though its note stayed the same", async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    const { view, controller } = await listOf(1);
    const meta = () => view.container.querySelector('.pa-row__meta')?.textContent;
    const updatedAt = controller.getState().notes[0]!.updatedAt;
    vi.setSystemTime(updatedAt + 30_000);
    act(() => controller.patch({ syncError: null }));
    expect(meta()).toMatch(/^только что · /);
    vi.setSystemTime(updatedAt + 5 * 60_000);
    act(() => controller.patch({ syncError: null }));
    expect(meta()).toMatch(/^5 минут назад · /);
  });

  it.each([
    ['a touch swipe to the right pins', 'touch', 120, { pinned: true, archived: false }],
    ['a pen swipe to the left archives', 'pen', -120, { pinned: false, archived: true }],
    ['a short swipe does nothing', 'touch', 40, { pinned: false, archived: false }],
    ['a mouse never swipes', 'mouse', 120, { pinned: false, archived: false }],
  ])('%s the row under it, heard by the list', async (_name, pointerType, dx, expected) => {
    const { view, controller } = await listOf(120);
    const row = [...view.container.querySelectorAll<HTMLElement>('.pa-row')].find((el) => el.textContent?.includes('Заметка 5'))!;
    fireEvent.pointerDown(row, { pointerType, clientX: 200, clientY: 10, pointerId: 1 });
    // Resting at the end, so that the release is no flick.
    for (const x of [210, 200 + dx / 2, 200 + dx, 200 + dx]) fireEvent.pointerMove(row, { pointerType, clientX: x, clientY: 12, pointerId: 1 });
    const underlays = view.container.querySelectorAll('.pa-row__underlay');
    expect(underlays.length).toBe(pointerType === 'mouse' ? 0 : 1);
    if (underlays.length === 1) expect(underlays[0]!.closest('.pa-row-shell')?.textContent).toContain('Заметка 5');
    await act(async () => void fireEvent.pointerUp(row, { pointerType, pointerId: 1 }));
    const note = controller.getState().notes.find((n) => n.title === 'Заметка 5')!;
    expect({ pinned: note.pinned, archived: note.archived }).toEqual(expected);
  });

  it("opens the row menu of the row held down, and a press let go early or moved off the row opens none", async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const { view } = await listOf(3);
    const rows = [...view.container.querySelectorAll<HTMLElement>('.pa-row')];
    fireEvent.pointerDown(rows[1]!, { pointerType: 'mouse', pointerId: 1 });
    act(() => void vi.advanceTimersByTime(300));
    fireEvent.pointerUp(rows[1]!, { pointerType: 'mouse', pointerId: 1 });
    fireEvent.pointerDown(rows[1]!, { pointerType: 'mouse', pointerId: 1 });
    fireEvent.pointerOut(rows[1]!, { pointerType: 'mouse', pointerId: 1, relatedTarget: rows[2] });
    act(() => void vi.advanceTimersByTime(600));
    expect(screen.queryByRole('menu')).toBeNull();
    fireEvent.pointerDown(rows[2]!, { pointerType: 'mouse', pointerId: 1 });
    act(() => void vi.advanceTimersByTime(600));
    expect(within(screen.getByRole('menu')).getAllByRole('menuitem').length).toBeGreaterThan(0);
    expect(screen.getByRole('dialog').textContent).toContain('Заметка 2');
  });

  it("shows an encrypted note's row muted and offers removing the encryption, neither duplicate nor export", async () => {
    const harness = await bootedWithVault({ 'Тайна.md.enc': 'PERNOKA-ENC', 'План.md': '# План\n\nтекст' });
    resizeWindow(1400);
    const view = await mountWithApp(<NotesListScreen />, harness.controller);
    const row = [...view.container.querySelectorAll('.pa-row')].find((el) => !el.textContent?.includes('План'))!;
    expect(row.querySelector('.pa-row__snippet--muted')?.textContent).toBe('Зашифровано');
    await act(async () => fireEvent.contextMenu(row));
    const menu = screen.getByRole('menu');
    const items = within(menu).getAllByRole('menuitem').map((item) => item.textContent);
    expect(items).toContain('Снять шифрование');
    expect(items).not.toContain('Дублировать');
    expect(items).not.toContain('Экспорт');
  });

  it('lists the files of an attachment folder, with no new-note button', async () => {
    const harness = await bootedWithVault({ 'План.md': '# План', 'Images/a.png': 'png', 'Audio/b.mp3': 'mp3' });
    resizeWindow(1400);
    const view = await mountWithApp(<NotesListScreen />, harness.controller);
    await act(async () => {
      harness.controller.openFolder('Audio');
      await new Promise((resolve) => setTimeout(resolve, 20));
    });
    expect(within(view.container).getByRole('list', { name: 'Вложения' }).textContent).toContain('b.mp3');
    expect(screen.queryByRole('button', { name: 'Новая заметка' })).toBeNull();
  });
});

describe('NotesListScreen: what a new user meets', () => {
  const notes = { 'План.md': '# План\n\nтекст #работа', 'Дом/Покупки.md': '---\npinned: true\n---\n# Покупки' };

  it.each([
    ['all notes', (c: Controller) => c.setScope('all'), 'Все заметки'],
    ['the pinned notes', (c: Controller) => c.setScope('pinned'), 'Закреплённые'],
    ['a folder', (c: Controller) => c.openFolder('Дом'), 'Дом'],
    ['a tag', (c: Controller) => c.openTag('работа'), '#работа'],
  ])('the header names %s', async (_name, choose, title) => {
    const harness = await bootedWithVault(notes);
    resizeWindow(1400);
    await mountWithApp(<NotesListScreen />, harness.controller);
    act(() => choose(harness.controller));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(title);
  });

  it('lists the files of a plain folder that holds no notes, and calls a folder empty only without either', async () => {
    const harness = await bootedWithVault({ 'План.md': '# План', 'Attachments/a.png': 'png', 'Attachments/b.png': 'png' });
    resizeWindow(1400);
    const view = await mountWithApp(<NotesListScreen />, harness.controller);
    const settled = () => act(async () => void (await new Promise((resolve) => setTimeout(resolve, 20))));
    act(() => harness.controller.openFolder('Attachments'));
    await settled();
    const files = within(view.container).getByRole('list', { name: 'Вложения' });
    expect(within(files).getAllByRole('button').map((row) => row.textContent)).toEqual([
      expect.stringContaining('a.png'),
      expect.stringContaining('b.png'),
    ]);
    expect(view.container.textContent).not.toContain('В этой папке пусто');
    // A folder of notes keeps its new-note button.
    expect(screen.getByRole('button', { name: 'Новая заметка' })).toBeTruthy();
    act(() => harness.controller.openFolder('Пусто'));
    await settled();
    expect(view.container.textContent).toContain('В этой папке пусто');
  });

  it('starts its search field empty whatever the last search left, and Tab onto it stays on the list', async () => {
    const harness = await bootedWithVault(notes);
    harness.controller.setQuery('tag:wor');
    resizeWindow(1400);
    await mountWithApp(<NotesListScreen />, harness.controller);
    const field = screen.getByRole('searchbox', { name: 'Поиск' }) as HTMLInputElement;
    expect(field.value).toBe('');
    act(() => field.focus());
    expect(harness.controller.getState().route.name).toBe('list');
    fireEvent.change(field, { target: { value: 'пла' } });
    expect(harness.controller.getState().route.name).toBe('search');
    expect(harness.controller.getState().query).toBe('пла');
  });

  it('moves the focus between rows with Up and Down and opens the focused one with its click', async () => {
    const harness = await bootedWithVault({ 'a.md': '# А', 'b.md': '# Б', 'c.md': '# В' });
    harness.controller.setSortMode(null, 'title');
    resizeWindow(1400);
    const view = await mountWithApp(<NotesListScreen />, harness.controller);
    const rows = [...view.container.querySelectorAll<HTMLElement>('.pa-row')];
    act(() => rows[0]!.focus());
    const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
    press('ArrowDown');
    press('ArrowDown');
    expect(document.activeElement).toBe(rows[2]);
    press('ArrowDown');
    expect(document.activeElement).toBe(rows[2]);
    press('ArrowUp');
    expect(document.activeElement).toBe(rows[1]);
    act(() => (document.activeElement as HTMLElement).click());
    expect(harness.controller.getState().route).toEqual({ name: 'note', id: 'b.md' });
  });

  it.each([
    ['beside a note on a narrow window', true, { search: 1, plus: 1, bar: 0 }],
    ['alone on a narrow window', false, { search: 0, plus: 1, bar: 1 }],
  ])('keeps search and the new note %s', async (_name, embedded, expected) => {
    const harness = await bootedWithVault(notes);
    resizeWindow(640, 800);
    const view = await mountWithApp(<NotesListScreen embedded={embedded} compactRows={embedded} />, harness.controller);
    expect({
      search: screen.queryAllByRole('searchbox').length,
      plus: screen.queryAllByRole('button', { name: 'Новая заметка' }).length,
      bar: view.container.querySelectorAll('.pa-bottom').length,
    }).toEqual(expected);
  });
});
