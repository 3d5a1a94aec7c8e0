// The library's marks: exactly one item is current for each scope and screen of the list pane.
import { act } from '@testing-library/react';
import { Profiler } from 'react';
import { describe, expect, it } from 'vitest';
import { settle } from '../../controller/fake-app-host';
import type { AppController } from '../../../src/controller';
import { LibrarySidebar } from '../../../src/screens/library/LibrarySidebar';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp, resizeWindow } from '../../shell/render';

const marked = (container: HTMLElement) =>
  [...container.querySelectorAll('.pa-nav__item--active, [role=treeitem][aria-selected=true]')].map((el) =>
    (el.querySelector('.p-tree__label') ?? el).textContent?.replace(/\d+$/, '').trim(),
  );

describe('LibrarySidebar', () => {
  it.each<[string, (c: AppController) => void, string[]]>([
    ['all notes', (c) => c.setScope('all'), ['Все заметки']],
    ['the pinned notes', (c) => c.setScope('pinned'), ['Закреплённые']],
    ['the archive', (c) => c.navigate({ name: 'archive' }), ['Архив']],
    ['the trash', (c) => c.navigate({ name: 'trash' }), ['Корзина']],
    [
      'the archive after a folder was chosen',
      (c) => {
        c.openFolder('Дом');
        c.navigate({ name: 'archive' });
      },
      ['Архив'],
    ],
    ['a note opened from the pinned notes', (c) => {
      c.setScope('pinned');
      c.openNote('Дом/Покупки.md');
    }, ['Закреплённые']],
  ])('marks one item on %s', async (_name, go, expected) => {
    const harness = await bootedWithVault({ 'План.md': '# План', 'Дом/Покупки.md': '---\npinned: true\n---\n# Покупки' });
    resizeWindow(1400);
    const view = await mountWithApp(<LibrarySidebar />, harness.controller);
    act(() => go(harness.controller));
    expect(marked(view.container)).toEqual(expected);
    const current = [...view.container.querySelectorAll('[aria-current=page]')].map((el) => el.textContent?.replace(/\d+$/, ''));
    expect(current).toEqual(expected);
  });

  it('draws nothing again on a save that leaves the folders, the tags and the counts, and shows a count that moves', async () => {
    const harness = await bootedWithVault({ 'План.md': '# План\n\nдела #работа', 'Дом/Покупки.md': '# Покупки\n\nхлеб #дом' });
    const { controller } = harness;
    resizeWindow(1400);
    let commits = 0;
    const view = await mountWithApp(
      <Profiler id="library" onRender={() => void commits++}>
        <LibrarySidebar />
      </Profiler>,
      controller,
    );
    await act(() => settle(controller));
    const before = commits;
    await act(async () => {
      await controller.save('План.md', '# План\n\nдела и сроки #работа');
      await settle(controller);
    });
    expect(commits).toBe(before);
    const pinnedCount = () =>
      [...view.container.querySelectorAll('.pa-nav__item')].find((el) => el.textContent?.startsWith('Закреплённые'))?.textContent;
    expect(pinnedCount()).toBe('Закреплённые');
    await act(async () => {
      await controller.setPinned('Дом/Покупки.md', true);
      await settle(controller);
    });
    expect(pinnedCount()).toBe('Закреплённые1');
  });
});
