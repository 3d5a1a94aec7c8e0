import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { stringsFor } from '../../src/i18n';
import type { FolderNode } from '../../src/notes';
import { DeleteFolderDialog, FolderPicker, MenuIcon, PaneResizer, ScreenBoundary, TextPromptDialog } from '../../src/shell';
import { buttonLabel, mountWithApp } from './render';

const strings = stringsFor('ru');

describe('ScreenBoundary', () => {
  function Screen({ broken }: { broken: { on: boolean } }) {
    if (broken.on) throw new Error('экран упал');
    return <p>экран на месте</p>;
  }

  it('shows the crash card for a throwing screen, tries again on retry, and clears itself for another key', () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const broken = { on: true };
    const { rerender } = render(
      <ScreenBoundary strings={strings} resetKey="list:">
        <Screen broken={broken} />
      </ScreenBoundary>,
    );
    expect(screen.getByRole('alert').textContent).toContain('Что-то сломалось на этом экране');
    expect(logged.mock.calls.some((call) => call[0] === 'ScreenBoundary caught an error:')).toBe(true);

    // Retry renders the children again: still broken, the card stays; mended, the screen shows.
    fireEvent.click(screen.getByRole('button', { name: 'Показать снова' }));
    expect(screen.getByRole('alert')).toBeTruthy();
    broken.on = false;
    fireEvent.click(screen.getByRole('button', { name: 'Показать снова' }));
    expect(screen.getByText('экран на месте')).toBeTruthy();

    // Broken again on one route; another route shows normally; back on the first it is tried again.
    broken.on = true;
    rerender(
      <ScreenBoundary strings={strings} resetKey="note:a.md">
        <Screen broken={broken} />
      </ScreenBoundary>,
    );
    expect(screen.getByRole('alert')).toBeTruthy();
    broken.on = false;
    rerender(
      <ScreenBoundary strings={strings} resetKey="settings:">
        <Screen broken={broken} />
      </ScreenBoundary>,
    );
    expect(screen.getByText('экран на месте')).toBeTruthy();
    logged.mockRestore();
  });
});

describe('PaneResizer', () => {
  function Harness({ onCommit }: { onCommit: (width: number) => void }) {
    const [width, setWidth] = useState(288);
    const [preview, setPreview] = useState<number | null>(null);
    return (
      <>
        <PaneResizer
          width={width}
          min={200}
          max={560}
          label="Ширина списка заметок"
          onPreview={setPreview}
          onCommit={(next) => {
            setPreview(null);
            setWidth(next);
            onCommit(next);
          }}
        />
        <output>{preview ?? ''}</output>
      </>
    );
  }

  const separator = () => screen.getByRole('separator', { name: 'Ширина списка заметок' });
  const previewed = () => screen.getByRole('status').textContent;

  it.each([
    ['within bounds', 100, 140.6, 141, 329],
    ['past the maximum', 100, 900, 560, 560],
    ['past the minimum', 400, 100, 100, 200],
  ])('a drag %s previews and commits whole pixels', (_, from, to, previewX, committed) => {
    const onCommit = vi.fn();
    render(<Harness onCommit={onCommit} />);
    fireEvent.pointerDown(separator(), { button: 0, clientX: from, pointerId: 1 });
    expect(separator().className).toBe('pa-resizer pa-resizer--active');
    fireEvent.pointerMove(separator(), { clientX: to, pointerId: 1 });
    expect(previewed()).toBe(String(Math.min(560, Math.max(200, Math.round(288 + previewX - from)))));
    fireEvent.pointerUp(separator(), { clientX: to, pointerId: 1 });
    expect(onCommit.mock.calls).toEqual([[committed]]);
    expect(separator().className).toBe('pa-resizer');
    expect(separator().getAttribute('aria-valuenow')).toBe(String(committed));
  });

  it('starts no drag from another button, and a move without a press does nothing', () => {
    const onCommit = vi.fn();
    render(<Harness onCommit={onCommit} />);
    fireEvent.pointerMove(separator(), { clientX: 400, pointerId: 1 });
    fireEvent.pointerDown(separator(), { button: 2, clientX: 100, pointerId: 1 });
    fireEvent.pointerMove(separator(), { clientX: 200, pointerId: 1 });
    fireEvent.pointerUp(separator(), { clientX: 200, pointerId: 1 });
    expect(previewed()).toBe('');
    expect(onCommit).not.toHaveBeenCalled();
  });

  it('moves 16 px per arrow key and commits at once, the maximum again at the maximum', () => {
    const onCommit = vi.fn();
    render(<Harness onCommit={onCommit} />);
    fireEvent.keyDown(separator(), { key: 'ArrowLeft' });
    fireEvent.keyDown(separator(), { key: 'ArrowRight' });
    fireEvent.keyDown(separator(), { key: 'ArrowRight' });
    fireEvent.keyDown(separator(), { key: 'Enter' });
    expect(onCommit.mock.calls.map(([width]) => width)).toEqual([272, 288, 304]);
    for (let i = 0; i < 20; i++) fireEvent.keyDown(separator(), { key: 'ArrowRight' });
    expect(onCommit.mock.calls.at(-1)).toEqual([560]);
    expect(onCommit.mock.calls.at(-2)).toEqual([560]);
    expect(separator().getAttribute('aria-valuemax')).toBe('560');
  });
});

describe('the name prompt', () => {
  it('confirms the trimmed text and refuses blanks; each opening starts from the initial text', async () => {
    const onConfirm = vi.fn();
    const onClose = vi.fn();
    const props = { initial: 'Работа', title: 'Новая папка', confirmLabel: 'Создать', onConfirm, onClose };
    const { rerender } = await mountWithApp(<TextPromptDialog open {...props} />);
    const field = screen.getByRole('textbox', { name: 'Название папки' });
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: '   ' } });
    expect((screen.getByRole('button', { name: 'Создать' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onConfirm).not.toHaveBeenCalled();
    fireEvent.change(field, { target: { value: '  Супервизии ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(onConfirm.mock.calls).toEqual([['Супервизии']]);
    expect(onClose).toHaveBeenCalledOnce();

    rerender(<TextPromptDialog open={false} {...props} />);
    rerender(<TextPromptDialog open {...props} />);
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('Работа');
  });
});

const folder = (path: string, children: FolderNode[] = [], system = false): FolderNode => ({
  path,
  name: path.split('/').pop()!,
  children,
  count: 0,
  ...(system ? { system: true as const } : {}),
});

describe('the folder picker', () => {
  const tree = [folder('Работа', [folder('Работа/Отчёты', [folder('Работа/Отчёты/2024')]), folder('Работа/План')]), folder('Работы'), folder('Images', [], true)];

  it('moving a folder offers neither it nor its descendants, a sibling of the same prefix, and labels the parent', async () => {
    const onPick = vi.fn();
    const onClose = vi.fn();
    await mountWithApp(<FolderPicker open source="Работа/Отчёты" current="Работа" folders={tree} onPick={onPick} onClose={onClose} />);
    const items = screen.getAllByRole('treeitem').map((item) => item.textContent);
    expect(items).toEqual(['Работа · сейчас здесь', 'План', 'Работы']);
    const parent = screen.getByRole('treeitem', { name: 'Работа · сейчас здесь' });
    fireEvent.click(parent);
    expect(onPick).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'В корень' }));
    expect(onPick.mock.calls).toEqual([['']]);
    expect(onClose).toHaveBeenCalledOnce();
    expect(screen.getByRole('heading', { name: 'Куда переместить' })).toBeTruthy();
  });

  it('hides "to root" when the note is at the root already, and the tree when no folder is left', async () => {
    await mountWithApp(<FolderPicker open current="" folders={[folder('Images', [], true)]} onPick={() => undefined} onClose={() => undefined} />);
    expect(screen.queryByRole('button', { name: 'В корень' })).toBeNull();
    expect(screen.queryByRole('tree')).toBeNull();
    expect(screen.getByRole('button', { name: 'Отмена' })).toBeTruthy();
  });
});

describe('the folder deletion choice', () => {
  it.each([
    [0, 'Удалить папку «Пусто» и 0 заметок?', ['Удалить папку', 'Отмена']],
    [3, 'Удалить папку «Пусто» и 3 заметки?', ['Только папку (заметки — в родительскую)', 'Папку с заметками (в корзину)', 'Отмена']],
  ])('with %i notes asks and offers its buttons', async (count, question, buttons) => {
    const onDelete = vi.fn();
    const onClose = vi.fn();
    await mountWithApp(<DeleteFolderDialog open name="Пусто" count={count} onDelete={onDelete} onClose={onClose} />);
    const dialog = screen.getByRole('dialog');
    expect(dialog.textContent).toContain(question);
    const labels = [...dialog.querySelectorAll('.pa-stack button')].map(buttonLabel);
    expect(labels).toEqual(buttons);
    act(() => void fireEvent.click(screen.getByRole('button', { name: buttons[buttons.length - 2]! })));
    expect(onDelete.mock.calls).toEqual([['notes-to-trash']]);
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('icons', () => {
  it.each([
    ['a pixel size', 16, { width: '16', height: '16', style: '' }],
    ['the token by default', undefined, { width: null, height: null, style: 'width: var(--icon-list); height: var(--icon-list);' }],
  ])('%s', (_, size, expected) => {
    const { container } = render(<MenuIcon {...(size !== undefined ? { size } : {})} />);
    const svg = container.querySelector('svg')!;
    // The web view refuses a var() in the width and height attributes; a token goes in the style.
    expect({ width: svg.getAttribute('width'), height: svg.getAttribute('height'), style: svg.getAttribute('style') ?? '' }).toEqual(expected);
    expect(svg.getAttribute('aria-hidden')).toBe('true');
  });
});
