import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ToastProvider } from '@pernoka/ui';
import {
  AppProvider,
  keyboardInset,
  layoutForWidth,
  showsListAndNote,
  useApp,
  useAppFields,
  useAppSelector,
  useAppState,
  useStrings,
} from '../../src/app';
import { fakeAppHost, makeController } from '../controller/fake-app-host';

afterEach(() => {
  cleanup();
  delete window.__pernokaDebug;
});

function Probe() {
  const state = useAppState();
  const strings = useStrings();
  return (
    <p>
      {strings.app.wordmark}:{state.query}:{state.booting ? 'boot' : 'ready'}
    </p>
  );
}

function mount(controller = makeController().controller) {
  render(
    <ToastProvider>
      <AppProvider host={controller.host} controller={controller}>
        <Probe />
      </AppProvider>
    </ToastProvider>,
  );
  return controller;
}

describe('layouts', () => {
  it.each([
    [599, 'mobile'],
    [600, 'compact'],
    [899, 'compact'],
    [900, 'dual'],
    [1199, 'dual'],
    [1200, 'triple'],
  ] as const)('%i px is %s', (width, layout) => {
    expect(layoutForWidth(width)).toBe(layout);
  });

  it.each([
    ['compact landscape', 'compact', true, 700, true],
    ['compact portrait with a 700 px side', 'compact', false, 700, true],
    ['compact portrait, narrow', 'compact', false, 599, false],
    ['mobile', 'mobile', true, 800, false],
    ['dual', 'dual', false, 400, true],
  ] as const)('list and note side by side: %s', (_case, layout, landscape, side, shown) => {
    expect(showsListAndNote(layout, landscape, side)).toBe(shown);
  });

  it('counts only a keyboard-sized gap as keyboard', () => {
    expect(keyboardInset(800, 790, 0)).toBe(0);
    expect(keyboardInset(800, 480.4, 10)).toBe(310);
  });
});

describe('application provider', () => {
  it('refuses components outside it', () => {
    const Outside = () => {
      useApp();
      return null;
    };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(() => render(<Outside />)).toThrow('useApp() требует <AppProvider>');
  });

  it('boots the controller and renders again after every change', async () => {
    const controller = mount();
    await act(async () => {
      await controller.boot();
    });
    expect(screen.getByText('ПЕРНОКА::ready')).toBeTruthy();
    act(() => controller.patch({ query: 'хлеб' }));
    expect(screen.getByText('ПЕРНОКА:хлеб:ready')).toBeTruthy();
    act(() => controller.patch({ locale: 'en' }));
    expect(screen.getByText('PERNOKA:хлеб:ready')).toBeTruthy();
  });

  it('draws a component of the texts or of a selected value again only when that changes', async () => {
    const { controller } = makeController();
    const renders = { strings: 0, query: 0 };
    const Texts = () => {
      renders.strings++;
      return <span>{useStrings().app.wordmark}</span>;
    };
    const Query = () => {
      renders.query++;
      return <span>[{useAppSelector((state) => state.query)}]</span>;
    };
    render(
      <ToastProvider>
        <AppProvider host={controller.host} controller={controller}>
          <Texts />
          <Query />
        </AppProvider>
      </ToastProvider>,
    );
    await act(async () => {
      await controller.boot();
    });
    const before = { ...renders };
    act(() => controller.patch({ syncError: 'сбой' }));
    act(() => controller.patch({ query: 'хлеб' }));
    expect(renders).toEqual({ strings: before.strings, query: before.query + 1 });
    expect(screen.getByText('[хлеб]')).toBeTruthy();
    act(() => controller.patch({ locale: 'en' }));
    expect(renders.strings).toBe(before.strings + 1);
    expect(screen.getByText('PERNOKA')).toBeTruthy();
  });

  it('draws a component of named fields again only when one of them changes, with the same object between', async () => {
    const { controller } = makeController();
    const seen: object[] = [];
    const Fields = () => {
      const fields = useAppFields('query', 'syncError');
      seen.push(fields);
      return (
        <span>
          [{fields.query}|{fields.syncError ?? ''}]
        </span>
      );
    };
    render(
      <ToastProvider>
        <AppProvider host={controller.host} controller={controller}>
          <Fields />
        </AppProvider>
      </ToastProvider>,
    );
    await act(async () => {
      await controller.boot();
    });
    const before = seen.length;
    act(() => controller.patch({ locale: 'en', paletteOpen: true }));
    act(() => controller.patch({ query: '' }));
    expect(seen.length).toBe(before);
    act(() => controller.patch({ query: 'хлеб' }));
    expect(screen.getByText('[хлеб|]')).toBeTruthy();
    act(() => controller.patch({ syncError: 'сбой' }));
    expect(screen.getByText('[хлеб|сбой]')).toBeTruthy();
    expect(seen.length).toBe(before + 2);
    expect(new Set(seen.slice(before)).size).toBe(2);
  });

  it('shows toasts with their action button, and without one only the message', async () => {
    const controller = mount();
    const undo = vi.fn();
    act(() => controller.toast({ message: 'Заметка в корзине', actionLabel: 'Отменить', onAction: undo }));
    fireEvent.click(screen.getByRole('button', { name: 'Отменить' }));
    expect(undo).toHaveBeenCalledOnce();
    act(() => controller.toast({ message: 'Обновлено ссылок: 2' }));
    expect(screen.getByText('Обновлено ссылок: 2')).toBeTruthy();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('shows a toast raised early in boot: the toast display is connected before boot starts', async () => {
    // A toast raised as boot starts, as the folder-unavailable toast of a stored folder gone may be.
    const { controller } = makeController();
    const boot = controller.boot.bind(controller);
    let started = false;
    vi.spyOn(controller, 'boot').mockImplementationOnce(() => {
      controller.toast({ message: 'Папка недоступна', actionLabel: 'Выбрать папку' });
      started = true;
      return boot();
    });
    mount(controller);
    expect(started).toBe(true);
    await act(async () => {
      await controller.boot();
    });
    expect(screen.getByText('Папка недоступна')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Выбрать папку' })).toBeTruthy();
  });

  it('locks on hiding, rescans and resumes sync on coming back, follows the network', async () => {
    const { controller } = makeController(fakeAppHost());
    const order: string[] = [];
    vi.spyOn(controller, 'lockAll').mockImplementation(() => void order.push('lock'));
    vi.spyOn(controller, 'rescanVault').mockImplementation(async () => (order.push('rescan'), false));
    vi.spyOn(controller, 'resumeSync').mockImplementation(async () => void order.push('resume'));
    mount(controller);
    const visibility = vi.spyOn(document, 'visibilityState', 'get');
    visibility.mockReturnValue('hidden');
    // The lock follows the open editor's save, a few turns later.
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    visibility.mockReturnValue('visible');
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    await act(async () => void window.dispatchEvent(new Event('focus')));
    expect(order).toEqual(['lock', 'rescan', 'resume', 'rescan', 'resume']);
    const online = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    act(() => void window.dispatchEvent(new Event('offline')));
    expect(controller.getState()).toMatchObject({ online: false, sync: { state: 'offline' } });
    online.mockReturnValue(true);
    act(() => void window.dispatchEvent(new Event('online')));
    expect(controller.getState().online).toBe(true);
    visibility.mockRestore();
    online.mockRestore();
  });

  it('defines the flush the host calls before quitting, and the automation handle only under automation', () => {
    const controller = mount();
    expect(typeof window.__pernokaFlush).toBe('function');
    expect(window.__pernokaDebug).toBeUndefined();
    cleanup();
    expect(window.__pernokaFlush).toBeUndefined();
    Object.defineProperty(navigator, 'webdriver', { configurable: true, get: () => true });
    try {
      mount(controller);
      expect(window.__pernokaDebug?.controller).toBe(controller);
    } finally {
      delete (navigator as { webdriver?: boolean }).webdriver;
    }
  });
});
