import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { Modal, ToastProvider, useToast, type ToastApi } from '../src';

const wrapper = ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>;

function mount() {
  const { result } = renderHook(() => useToast(), { wrapper });
  return () => result.current as ToastApi;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

it('hides a toast after its own duration, or 6 s; a new one replaces it and starts its own time', () => {
  const toast = mount();
  act(() => toast().show({ message: 'Первый', duration: 2000 }));
  expect(screen.getByRole('status').textContent).toContain('Первый');
  act(() => vi.advanceTimersByTime(1000));
  const view = screen.getByRole('status');
  act(() => toast().show({ message: 'Второй' }));
  expect(screen.getByRole('status')).toBe(view);
  expect(view.textContent).toContain('Второй');
  expect(screen.queryByText('Первый')).toBeNull();
  act(() => vi.advanceTimersByTime(5999));
  expect(toast().current?.message).toBe('Второй');
  act(() => vi.advanceTimersByTime(1));
  expect(toast().current).toBeNull();
  expect(document.querySelector('.p-toast-layer')).toBeNull();
});

it('runs the action once and dismisses at once; Escape dismisses without it', () => {
  const toast = mount();
  const onAction = vi.fn();
  act(() => toast().show({ message: 'Удалено', actionLabel: 'Отменить', onAction }));
  fireEvent.click(screen.getByRole('button', { name: 'Отменить' }));
  expect(onAction).toHaveBeenCalledTimes(1);
  expect(toast().current).toBeNull();

  act(() => toast().show({ message: 'Удалено', actionLabel: 'Отменить', onAction }));
  fireEvent.keyDown(document.body, { key: 'Escape' });
  expect(toast().current).toBeNull();
  expect(onAction).toHaveBeenCalledTimes(1);
});

describe('a toast with an action', () => {
  it.each([
    ['the default time', undefined, 8000],
    ['a shorter time asked for', 2000, 8000],
    ['a longer time asked for', 10_000, 10_000],
  ])('stays at least 8 s: %s', (_case, duration, stays) => {
    const toast = mount();
    act(() => toast().show({ message: 'Нужно подключить снова', actionLabel: 'Подключить', onAction: () => undefined, duration }));
    act(() => vi.advanceTimersByTime(stays - 1));
    expect(toast().current?.message).toBe('Нужно подключить снова');
    act(() => vi.advanceTimersByTime(1));
    expect(toast().current).toBeNull();
  });

  it.each([
    [
      'the pointer',
      (view: HTMLElement) => fireEvent.pointerEnter(view),
      (view: HTMLElement) => fireEvent.pointerLeave(view),
    ],
    [
      'the keyboard focus',
      () => screen.getByRole('button', { name: 'Подключить' }).focus(),
      () => screen.getByRole('button', { name: 'Подключить' }).blur(),
    ],
  ])('stays while %s is on it, then for the time it had left, and at least 2 s more', (_case, come, go) => {
    const toast = mount();
    act(() => toast().show({ message: 'Нужно подключить снова', actionLabel: 'Подключить', onAction: () => undefined }));
    const view = screen.getByRole('status');
    act(() => vi.advanceTimersByTime(3000));
    act(() => come(view));
    act(() => vi.advanceTimersByTime(60_000));
    expect(toast().current?.message).toBe('Нужно подключить снова');
    // Left after 3 s of its 8: 5 s more.
    act(() => go(view));
    act(() => vi.advanceTimersByTime(4999));
    expect(toast().current).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(toast().current).toBeNull();

    // Held with 1 s left, it goes 2 s after the pointer or focus left.
    act(() => toast().show({ message: 'Ещё раз', actionLabel: 'Подключить', onAction: () => undefined }));
    const again = screen.getByRole('status');
    act(() => vi.advanceTimersByTime(7000));
    act(() => come(again));
    act(() => vi.advanceTimersByTime(20_000));
    act(() => go(again));
    act(() => vi.advanceTimersByTime(1999));
    expect(toast().current?.message).toBe('Ещё раз');
    act(() => vi.advanceTimersByTime(1));
    expect(toast().current).toBeNull();
  });

  it('one that replaces a toast under the pointer is held from the start; a plain toast is not held', () => {
    const toast = mount();
    act(() => toast().show({ message: 'Сохранено' }));
    const view = screen.getByRole('status');
    fireEvent.pointerEnter(view);
    act(() => vi.advanceTimersByTime(6000));
    expect(toast().current).toBeNull();

    act(() => toast().show({ message: 'Сохранено' }));
    fireEvent.pointerEnter(screen.getByRole('status'));
    act(() => toast().show({ message: 'Заметка в корзине', actionLabel: 'Отменить', onAction: () => undefined }));
    act(() => vi.advanceTimersByTime(30_000));
    expect(toast().current?.message).toBe('Заметка в корзине');
    fireEvent.pointerLeave(screen.getByRole('status'));
    act(() => vi.advanceTimersByTime(8000));
    expect(toast().current).toBeNull();
  });
});

it('an action label without an action does nothing', () => {
  const toast = mount();
  act(() => toast().show({ message: 'Готово', actionLabel: 'Ок' }));
  fireEvent.click(screen.getByRole('button', { name: 'Ок' }));
  expect(toast().current?.message).toBe('Готово');
});

it('a duration beyond what a timer can hold keeps the toast until it is dismissed', () => {
  const toast = mount();
  act(() => toast().show({ message: 'Надолго', duration: Infinity }));
  act(() => vi.advanceTimersByTime(60_000));
  expect(toast().current?.message).toBe('Надолго');
  act(() => toast().dismiss());
  expect(toast().current).toBeNull();
});

it('Escape with a modal open closes the modal and keeps the toast', () => {
  let api: ToastApi | undefined;
  const onClose = vi.fn();
  function Page() {
    api = useToast();
    return <Modal open onClose={onClose} label="Окно" />;
  }
  render(
    <ToastProvider>
      <Page />
    </ToastProvider>,
  );
  act(() => api!.show({ message: 'Остаюсь' }));
  fireEvent.keyDown(document.body, { key: 'Escape' });
  expect(onClose).toHaveBeenCalledTimes(1);
  expect(api!.current?.message).toBe('Остаюсь');
});

it('renders into the given container and cancels its timer on unmount', () => {
  const container = document.createElement('section');
  document.body.append(container);
  const clear = vi.spyOn(globalThis, 'clearTimeout');
  let api: ToastApi | undefined;
  function Grab() {
    api = useToast();
    return null;
  }
  const { unmount } = render(
    <ToastProvider container={container}>
      <Grab />
    </ToastProvider>,
  );
  act(() => api!.show({ message: 'Внутри' }));
  expect(container.querySelector('.p-toast-layer .p-toast')?.textContent).toContain('Внутри');
  clear.mockClear();
  unmount();
  expect(clear).toHaveBeenCalled();
  container.remove();
});

it('useToast outside a provider names the missing provider', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(() => useToast())).toThrow('useToast() требует <ToastProvider>');
});
