import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { Drawer, Modal, Sheet, ToastProvider, focusableElements, useToast } from '../src';
import { pretendLayout } from './helpers';

let restoreLayout: () => void;
beforeEach(() => {
  restoreLayout = pretendLayout();
});
afterEach(() => restoreLayout());

const press = (key: string, init: KeyboardEventInit = {}) =>
  fireEvent.keyDown(document.activeElement ?? document.body, { key, ...init });

function ModalHarness({ closeLabel, children }: { closeLabel?: string; children?: React.ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button onClick={() => setOpen(true)}>Открыть</button>
      <Modal open={open} onClose={() => setOpen(false)} title="Папка" closeLabel={closeLabel}>
        {children}
      </Modal>
    </>
  );
}

describe('Modal', () => {
  it.each([
    ['Escape', () => press('Escape')],
    ['the scrim', () => fireEvent.click(document.querySelector('.p-scrim')!)],
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Закрыть' }))],
  ])('focuses its first control and gives focus back after closing by %s', (_, close) => {
    render(
      <ModalHarness closeLabel="Закрыть">
        <input aria-label="Название" />
      </ModalHarness>,
    );
    const opener = screen.getByRole('button', { name: 'Открыть' });
    opener.focus();
    fireEvent.click(opener);
    const dialog = screen.getByRole('dialog', { name: 'Папка' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Закрыть' }));
    act(close);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('without a close label focuses its first enabled field', () => {
    render(
      <ModalHarness>
        <button disabled>Нет</button>
        <input aria-label="Название" />
      </ModalHarness>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Открыть' }));
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Название' }));
  });

  it('wraps Tab at both ends and keeps it on the dialog when nothing inside can take focus', () => {
    const { rerender } = render(
      <Modal open onClose={() => undefined} label="Выбор">
        <button>Первая</button>
        <button>Последняя</button>
      </Modal>,
    );
    const [first, last] = screen.getAllByRole('button');
    last.focus();
    expect(press('Tab')).toBe(false);
    expect(document.activeElement).toBe(first);
    expect(press('Tab', { shiftKey: true })).toBe(false);
    expect(document.activeElement).toBe(last);
    first.focus();
    expect(press('Tab')).toBe(true);

    rerender(
      <Modal open onClose={() => undefined} label="Пусто">
        <p>Ничего</p>
      </Modal>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Пусто' });
    dialog.focus();
    expect(press('Tab')).toBe(false);
    expect(document.activeElement).toBe(dialog);
  });

  it('without title and close label has no head row and is named by its label', () => {
    render(<Modal open onClose={() => undefined} label="Подтверждение" />);
    expect(screen.getByRole('dialog', { name: 'Подтверждение' }).hasAttribute('aria-labelledby')).toBe(false);
    expect(document.querySelector('.p-modal__head')).toBeNull();
  });
});

it('one Escape reaches both of two open overlays and leaves the toast alone', () => {
  const closeModal = vi.fn();
  const closeSheet = vi.fn();
  function Page() {
    const toast = useToast();
    return (
      <>
        <button onClick={() => toast.show({ message: 'Сохранено' })}>Тост</button>
        <Modal open onClose={closeModal} label="Первый" />
        <Sheet open onClose={closeSheet} label="Второй" />
      </>
    );
  }
  render(
    <ToastProvider>
      <Page />
    </ToastProvider>,
  );
  fireEvent.click(screen.getByRole('button', { name: 'Тост', hidden: true }));
  press('Escape');
  expect(closeModal).toHaveBeenCalledTimes(1);
  expect(closeSheet).toHaveBeenCalledTimes(1);
  expect(screen.getByText('Сохранено').isConnected).toBe(true);
});

it('a drawer without scrim is not modal for assistive technology but still traps Tab and closes on Escape', () => {
  const onClose = vi.fn();
  render(
    <Drawer open onClose={onClose} label="Библиотека" scrim={false} side="end">
      <button>Только одна</button>
    </Drawer>,
  );
  const drawer = screen.getByRole('dialog', { name: 'Библиотека' });
  expect(drawer.hasAttribute('aria-modal')).toBe(false);
  expect(drawer.className).toBe('p-drawer p-drawer--end');
  expect(document.querySelector('.p-scrim')).toBeNull();
  expect(press('Tab')).toBe(false);
  expect(document.activeElement).toBe(screen.getByRole('button'));
  press('Escape');
  expect(onClose).toHaveBeenCalledTimes(1);
});

describe('Sheet drag', () => {
  it.each([
    [95, false],
    [96, true],
    [-40, false],
  ])('dragging the handle by %i px closes it: %s', (dy, closes) => {
    const onClose = vi.fn();
    render(<Sheet open onClose={onClose} title="Синхронизация" />);
    const sheet = screen.getByRole('dialog', { name: 'Синхронизация' });
    const handle = document.querySelector('.p-sheet__handle')!;
    fireEvent.pointerDown(handle, { clientY: 100, pointerId: 1 });
    fireEvent.pointerMove(handle, { clientY: 100 + dy, pointerId: 1 });
    expect(sheet.style.transform).toBe(dy > 0 ? `translateY(${dy}px)` : '');
    expect(sheet.classList.contains('p-sheet--dragging')).toBe(dy > 0);
    fireEvent.pointerUp(handle, { clientY: 100 + dy, pointerId: 1 });
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(sheet.style.transform).toBe('');
  });
});

it('focusableElements keeps rendered, enabled, tabbable elements in document order', () => {
  const box = document.createElement('div');
  box.innerHTML = `
    <a href="#">ссылка</a><a>без адреса</a><button disabled>нет</button><input type="hidden">
    <input><select></select><textarea disabled></textarea><div tabindex="-1"></div><div tabindex="0"></div>
    <button hidden>скрыта</button>`;
  document.body.append(box);
  expect(focusableElements(box).map((el) => el.tagName)).toEqual(['A', 'INPUT', 'SELECT', 'DIV']);
  box.remove();
});
