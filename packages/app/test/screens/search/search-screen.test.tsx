// The search screen on a booted controller: what an empty box shows, a one-letter query, Enter and Escape.
import { act, fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { SearchScreen } from '../../../src/screens/search/SearchScreen';
import { bootedWithVault } from '../../controller/fake-app-host';
import { mountWithApp } from '../../shell/render';

async function searchOn(patch: Record<string, unknown> = {}) {
  const harness = await bootedWithVault({ 'План.md': '# План\n\nсобрать отчёт' });
  harness.controller.navigate({ name: 'list' });
  harness.controller.navigate({ name: 'search' });
  const view = await mountWithApp(<SearchScreen />, harness.controller);
  await act(async () => harness.controller.patch(patch));
  return { ...harness, view };
}

describe('SearchScreen', () => {
  it.each([
    ['nothing remembered', {}, true],
    ['only a deleted note among the last opened', { lastOpened: ['Удалённая.md'] }, true],
    ['a note still there among the last opened', { lastOpened: ['План.md'] }, false],
  ])('with %s the hint shows: %s', async (_, patch, hint) => {
    const { view } = await searchOn(patch);
    const shown = within(view.container);
    expect(shown.queryByText('Начните печатать — найдём по заголовку, тексту и тегам') !== null).toBe(hint);
    expect(shown.queryByText('ПОСЛЕДНИЕ ОТКРЫТЫЕ') !== null).toBe(!hint);
  });

  it('answers a one-letter query with nothing found, keeps the query on Enter and leaves on Escape', async () => {
    const { controller } = await searchOn();
    const box = screen.getByRole('searchbox', { name: 'Поиск' });
    await act(async () => fireEvent.change(box, { target: { value: 'п' } }));
    expect(screen.getByText('Ничего не нашлось')).toBeTruthy();
    await act(async () => fireEvent.keyDown(box, { key: 'Enter' }));
    expect(controller.getState().recentQueries[0]).toBe('п');
    await act(async () => fireEvent.keyDown(box, { key: 'Escape' }));
    expect(controller.getState().route.name).toBe('list');
  });
});
