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
