// The notes list on a booted controller: whole lists up to 100 rows, a window with spacers above;
// an encrypted note's row and menu; an attachment folder's files instead of notes.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NotesListScreen } from '../../../src/screens/list/NotesListScreen';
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
