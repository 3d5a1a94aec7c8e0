import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { NoteRecord } from '../../../src/model';
import { localAttachmentLinks } from '../../../src/screens/info/attachment-links';
import { NoteInfoPanel } from '../../../src/screens/info/NoteInfoPanel';
import { buttonLabel, renderWithApp } from '../../shell/render';

describe('local attachment links', () => {
  it('keeps local files once each, decoded, and skips web addresses, anchors and notes', () => {
    const body = [
      '![кот](img/a%20b.png)',
      '[отчёт](<docs/My file.pdf>)',
      '[сайт](https://example.org/x.png) [почта](MAILTO:a@b.c) [сеть](//cdn/x.png)',
      '[наверх](#top) [другая](Other.MD)',
      '![снова](img/a%20b.png) [битый](100%.txt) [пусто]()',
    ].join('\n');
    expect(localAttachmentLinks(body)).toEqual(['img/a b.png', 'docs/My file.pdf', '100%.txt']);
  });
});

const record = (path: string, body: string, archived = false): NoteRecord =>
  ({ id: path, path, title: 'T', body, createdAt: new Date(2026, 0, 5).getTime(), updatedAt: new Date(2026, 2, 9).getTime(), archived }) as unknown as NoteRecord;

describe('the information panel', () => {
  afterEach(() => vi.restoreAllMocks());

  it('tells the dates, the size and the reading time, and lists the backlinks', () => {
    const backlink = { path: 'b.md', title: 'Бэ' } as NoteRecord;
    const { controller } = renderWithApp(<NoteInfoPanel record={record('a.md', 'слово '.repeat(300).trim())} backlinks={[backlink]} />);
    const rows = [...document.querySelectorAll('.pa-info__row')].map((row) => row.textContent);
    expect(rows).toEqual(['Создана05.01.2026', 'Изменена09.03.2026', 'Объём300 слов · 1799 знаков · 2 мин чтения']);
    const open = vi.spyOn(controller, 'openNote').mockImplementation(() => undefined);
    fireEvent.click(screen.getByRole('button', { name: 'Бэ' }));
    expect(open).toHaveBeenCalledWith('b.md');
  });

  it.each([
    ['a plain note', 'a.md', false, ['История версий', 'Дублировать', 'В архив', 'Удалить']],
    ['an archived encrypted note', 'a.md.enc', true, ['История версий', 'Вернуть из архива', 'Удалить']],
  ])('offers the actions of %s', (_name, path, archived, labels) => {
    renderWithApp(<NoteInfoPanel record={record(path, '', archived)} backlinks={[]} />);
    expect([...document.querySelectorAll('.pa-info__actions button')].map(buttonLabel)).toEqual(labels);
  });

  it('copies the path and says so only once it was copied', async () => {
    const writeText = vi.fn().mockRejectedValueOnce(new Error('denied')).mockResolvedValue(undefined);
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText } });
    renderWithApp(<NoteInfoPanel record={record('dir/a.md', '')} backlinks={[]} />);
    fireEvent.click(screen.getByRole('button', { name: 'dir/a.md' }));
    await waitFor(() => expect(writeText).toHaveBeenCalledTimes(1));
    expect(screen.queryByText('Путь скопирован')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'dir/a.md' }));
    await screen.findByText('Путь скопирован');
  });
});
