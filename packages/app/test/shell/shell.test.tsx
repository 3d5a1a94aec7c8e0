import { act, cleanup, fireEvent, screen } from '@testing-library/react';
import { useEffect } from 'react';
import { setActiveEditor } from '../../src/app';
import { AppShell, QUICK_NOTE_ACCELERATOR, type ShellParts } from '../../src/shell';
import { bootedWithVault, fakeAppHost, makeController } from '../controller/fake-app-host';
import { buttonLabel, mountWithApp, resizeWindow } from './render';

afterEach(() => {
  cleanup();
  setActiveEditor(null);
  delete window.__pernokaDebug;
});

const FILES = { 'Работа/План.md': '# План\n\nтекст', 'Идеи.md': '# Идеи' };

/** Stand-in screens that say what they were given and count their mounts. */
function probes() {
  const mounts: string[] = [];
  const parts: ShellParts = {
    notesList: ({ embedded, compactRows }) => <p data-testid="list">список {String(embedded)} {String(compactRows)}</p>,
    noteEditor: function Editor({ path }) {
      useEffect(() => void mounts.push(path), []);
      return <p data-testid="editor">{path}</p>;
    },
    settings: ({ section }) => <p data-testid="settings">настройки {section}</p>,
    librarySidebar: () => <p data-testid="library">библиотека</p>,
  };
  return { parts, mounts };
}

async function shell(width: number, parts?: ShellParts, height = 800) {
  resizeWindow(width, height);
  const harness = await bootedWithVault(FILES);
  const view = await mountWithApp(<AppShell {...(parts ? { parts } : {})} />, harness.controller);
  return { ...harness, ...view };
}

const paneClasses = () => [...document.querySelector('.pa-frame')!.children].map((pane) => pane.className);

describe('the frame by width', () => {
  it.each([
    [1280, 800, 'pa-frame pa-frame--triple', ['pa-pane pa-pane--library', 'pa-pane pa-pane--list', 'pa-pane'], 2],
    [1000, 800, 'pa-frame pa-frame--dual', ['pa-pane pa-pane--list', 'pa-pane'], 1],
    [700, 500, 'pa-frame pa-frame--compact', ['pa-pane pa-pane--list', 'pa-pane'], 1],
    [700, 1000, 'pa-frame pa-frame--compact', ['pa-pane pa-pane--list', 'pa-pane'], 1],
    [590, 900, 'pa-frame', ['pa-pane'], 0],
  ])('%i × %i px: %s', async (width, height, frame, panes, resizers) => {
    await shell(width, probes().parts, height);
    expect(document.querySelector('.pa-frame')!.className).toBe(frame);
    expect(paneClasses()).toEqual(panes);
    expect(screen.queryAllByRole('separator')).toHaveLength(resizers);
    expect(screen.getByRole('button', { name: 'Свернуть' })).toBeTruthy();
  });

  it('a compact portrait window with a short side under 600 px shows the list, or the note on its route', async () => {
    const { controller } = await shell(599, probes().parts, 900);
    expect(screen.getByTestId('list').textContent).toBe('список false false');
    act(() => controller.openNote('Идеи.md'));
    expect(screen.queryByTestId('list')).toBeNull();
    expect(screen.getByTestId('editor').textContent).toBe('Идеи.md');
  });

  it('outside the widest layout the library is a drawer that the state opens and closes', async () => {
    const { controller } = await shell(1000, probes().parts);
    expect(screen.queryByTestId('library')).toBeNull();
    act(() => controller.toggleLibrary(true));
    expect(screen.getByRole('dialog', { name: 'Библиотека' }).textContent).toContain('библиотека');
    act(() => controller.toggleLibrary(false));
    expect(screen.queryByTestId('library')).toBeNull();
  });

  it('a resizer preview widens the pane at once; the commit stores the width', async () => {
    const { storage } = await shell(1280, probes().parts);
    const separator = screen.getByRole('separator', { name: 'Ширина библиотеки' });
    const frame = document.querySelector<HTMLElement>('.pa-frame')!;
    fireEvent.pointerDown(separator, { button: 0, clientX: 224, pointerId: 1 });
    fireEvent.pointerMove(separator, { clientX: 300, pointerId: 1 });
    expect(frame.style.getPropertyValue('--pa-pane-library')).toBe('300px');
    expect(JSON.parse(storage.getItem('pernoka.appearance')!).panes.library).toBe(224);
    fireEvent.pointerUp(separator, { clientX: 900, pointerId: 1 });
    expect(frame.style.getPropertyValue('--pa-pane-library')).toBe('420px');
    expect(JSON.parse(storage.getItem('pernoka.appearance')!).panes).toEqual({ library: 420, list: 288 });
  });
});

describe('routes and panes', () => {
  it('in a split layout the settings and back show the note that was open before', async () => {
    const { parts } = probes();
    const { controller } = await shell(1280, parts);
    act(() => controller.openNote('Идеи.md'));
    act(() => controller.openSettings());
    expect(screen.getByTestId('settings').textContent).toBe('настройки appearance');
    expect(document.querySelector('.pa-frame')).toBeNull();
    act(() => controller.back());
    act(() => controller.navigate({ name: 'list' }));
    expect(screen.getByTestId('editor').textContent).toBe('Идеи.md');
    expect(screen.getByTestId('list').textContent).toBe('список true true');
  });

  it('with no note chosen the note pane offers a new note, which the button creates', async () => {
    const { controller } = await shell(1280, {});
    const button = screen.getByRole('button', { name: 'Новая заметка' });
    expect(screen.getByText('Выберите заметку')).toBeTruthy();
    await act(async () => {
      fireEvent.click(button);
      await controller.settleWrites();
    });
    // The new note opens; it is listed once its first words are written.
    await vi.waitFor(() => expect(controller.getState().route).toEqual({ name: 'note', id: 'Без названия.md' }));
  });

  it('a rename of the open note keeps its editor; another note gets a new one', async () => {
    const { parts, mounts } = probes();
    const { controller } = await shell(1280, parts);
    act(() => controller.openNote('Идеи.md'));
    controller.recentRenames.set('Идеи.md', 'Мысли.md');
    act(() => controller.navigate({ name: 'note', id: 'Мысли.md' }, { replace: true }));
    expect(screen.getByTestId('editor').textContent).toBe('Мысли.md');
    act(() => controller.openNote('Работа/План.md'));
    expect(mounts).toEqual(['Идеи.md', 'Работа/План.md']);
  });

  it('focus mode with a note shows the note alone; without one the panes stay', async () => {
    const { controller } = await shell(1280, probes().parts);
    act(() => controller.toggleFocusMode(true));
    expect(document.querySelector('.pa-frame')!.className).toBe('pa-frame pa-frame--triple');
    act(() => controller.openNote('Идеи.md'));
    expect(document.querySelector('.pa-frame')!.className).toBe('pa-frame pa-frame--focus');
    expect(paneClasses()).toEqual(['pa-pane']);
  });

  it.each([1280, 1000, 590])('at %i px the note editor stays mounted while focus mode comes and goes', async (width) => {
    const { parts, mounts } = probes();
    const { controller } = await shell(width, parts);
    act(() => controller.openNote('Идеи.md'));
    act(() => controller.toggleFocusMode(true));
    act(() => controller.toggleFocusMode(false));
    expect(mounts).toEqual(['Идеи.md']);
  });

  it('a screen that throws is replaced by its crash card; the title bar and the other panes stay', async () => {
    const { parts } = probes();
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await shell(1280, {
      ...parts,
      notesList: () => {
        throw new Error('список упал');
      },
    });
    expect(screen.getByRole('alert').closest('.pa-pane')!.className).toBe('pa-pane pa-pane--list');
    expect(screen.getByTestId('library')).toBeTruthy();
    expect(screen.getByText('Выберите заметку')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Закрыть окно' })).toBeTruthy();
    logged.mockRestore();
  });

  it('a route without a registered screen shows its title, never a screen of the shell', async () => {
    const { controller } = await shell(1280);
    act(() => controller.openSettings('sync'));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Настройки');
    act(() => controller.navigate({ name: 'trash' }));
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Корзина');
  });
});

describe('the way back from a full-screen route without its screen', () => {
  it.each([
    [{ name: 'help' }, 'Справка'],
    [{ name: 'feedback', entry: 'menu' }, 'Рассказать о проблеме'],
    [{ name: 'import' }, 'Импорт заметок'],
    [{ name: 'signin' }, 'Аккаунт нужен только для облака'],
  ] as const)('%j: the back button and Escape both return to the list', async (route, title) => {
    // Stand-ins for the built screens only, so that each of these routes shows the shell's own page.
    const { controller } = await shell(1280, probes().parts);
    const goThere = () => act(() => controller.navigate(route));
    goThere();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(title);
    fireEvent.click(screen.getByRole('button', { name: 'Назад' }));
    expect(controller.getState().route).toEqual({ name: 'list' });
    goThere();
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect(controller.getState().route).toEqual({ name: 'list' });
    // Back on the list, Escape goes nowhere.
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect(controller.getState().route).toEqual({ name: 'list' });
  });

  it('Escape first closes the palette and stays on the route; a screen of its own keeps Escape', async () => {
    const { controller } = await shell(1280, { ...probes().parts, help: () => <p>справка</p> });
    act(() => controller.navigate({ name: 'import' }));
    act(() => controller.togglePalette(true));
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect(controller.getState().paletteOpen).toBe(false);
    expect(controller.getState().route.name).toBe('import');
    act(() => controller.navigate({ name: 'help' }));
    act(() => void fireEvent.keyDown(window, { key: 'Escape' }));
    expect(controller.getState().route.name).toBe('help');
  });
});

describe('the host side of the shell', () => {
  it('registers Ctrl+Alt+N for the quick note and frees it when the shell goes', async () => {
    const host = fakeAppHost({ prefs: { onboarded: true } });
    const register = vi.spyOn(host.platform.globalHotkey, 'register').mockResolvedValue(undefined);
    const unregister = vi.spyOn(host.platform.globalHotkey, 'unregister').mockResolvedValue(undefined);
    const { controller } = makeController(host);
    const { unmount } = await mountWithApp(<AppShell />, controller);
    await vi.waitFor(() => expect(register).toHaveBeenCalledWith(QUICK_NOTE_ACCELERATOR, expect.any(Function)));
    act(() => register.mock.calls[0]![1]('Ctrl+Alt+N'));
    expect(controller.getState().quickNoteOpen).toBe(true);
    unmount();
    await vi.waitFor(() => expect(unregister).toHaveBeenCalledWith(QUICK_NOTE_ACCELERATOR));
  });

  it('takes the waiting intents: a new note opens the quick note, an open note navigates, a lost file says so', async () => {
    const { controller } = await bootedWithVault(FILES);
    // Booted already: the provider's boot call must not place the route again.
    vi.spyOn(controller, 'boot').mockResolvedValue();
    const host = controller.host;
    const queue: Parameters<typeof host.onIntent>[0][] = [];
    host.takeInitialIntent = () => ({ kind: 'new-note' });
    host.onIntent = (handler) => {
      queue.push(handler);
      handler({ kind: 'open-note', id: 'Идеи.md' });
      return () => undefined;
    };
    host.readOpenedFile = async (path) => {
      if (path.endsWith('Пропал.md')) return null;
      throw new Error(`${path}: нет доступа`);
    };
    await mountWithApp(<AppShell />, controller);
    expect(controller.getState()).toMatchObject({ quickNoteOpen: true, route: { name: 'note', id: 'Идеи.md' } });
    const toast = vi.spyOn(controller, 'toast');
    await act(async () => {
      queue[0]!({ kind: 'open-file', path: '/tmp/Пропал.md' });
      queue[0]!({ kind: 'open-file', path: '/tmp/Закрыт.md' });
    });
    const lost = 'Файл недоступен — возможно, его переместили или удалили';
    await vi.waitFor(() => expect(toast.mock.calls.map(([t]) => t.message).filter((m) => m === lost)).toHaveLength(2));
    // With the quick note put away, no folder picker is left open for the lost files.
    act(() => controller.closeQuickNote());
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('three opened files wait in turn; closing the picker skips a file, a pick imports it and opens the note', async () => {
    const { controller } = await bootedWithVault(FILES);
    const host = controller.host;
    const bytes = (text: string) => new TextEncoder().encode(text);
    host.readOpenedFile = async (path) => bytes(`# ${path}`);
    const imported = vi.spyOn(controller, 'importOpenedFile').mockResolvedValue('Работа/Третий.md');
    const opened = vi.spyOn(controller, 'openNote');
    let deliver: Parameters<typeof host.onIntent>[0] = () => undefined;
    host.onIntent = (handler) => ((deliver = handler), () => undefined);
    resizeWindow(1280);
    await mountWithApp(<AppShell />, controller);
    await act(async () => {
      for (const name of ['Первый.md', 'Второй.md', 'Третий.md']) deliver({ kind: 'open-file', path: `/home/u/${name}` });
    });
    const title = () => screen.getByRole('dialog').querySelector('h2')!.textContent;
    expect(title()).toBe('Куда сохранить «Первый.md»');
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    expect(title()).toBe('Куда сохранить «Второй.md»');
    fireEvent.click(screen.getByRole('button', { name: 'Отмена' }));
    expect(title()).toBe('Куда сохранить «Третий.md»');
    expect([...screen.getByRole('dialog').querySelectorAll('button')].map(buttonLabel)).toContain('В корень');
    await act(async () => void fireEvent.click(screen.getByRole('treeitem', { name: 'Работа' })));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(imported.mock.calls.map(([name, , folder]) => [name, folder])).toEqual([['Третий.md', 'Работа']]);
    expect(opened).toHaveBeenLastCalledWith('Работа/Третий.md');
  });

  it('hiding the page saves the open editor and waits for it before locking', async () => {
    const { controller } = makeController();
    const order: string[] = [];
    let finish: () => void = () => undefined;
    setActiveEditor({
      view: null,
      save: () => {
        order.push('save');
        return new Promise<void>((resolve) => (finish = resolve));
      },
    });
    vi.spyOn(controller, 'lockAll').mockImplementation(() => void order.push('lock'));
    await mountWithApp(<AppShell />, controller);
    const visibility = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    await act(async () => void document.dispatchEvent(new Event('visibilitychange')));
    expect(order).toEqual(['save']);
    await act(async () => finish());
    expect(order).toEqual(['save', 'lock']);
    visibility.mockRestore();
  });
});

describe('a web view without a size yet', () => {
  it('lays out for the opening window size until the first real measurement', async () => {
    await shell(0, probes().parts, 0);
    expect(document.querySelector('.pa-frame')!.className).toBe('pa-frame pa-frame--triple');
    act(() => resizeWindow(800, 600));
    expect(document.querySelector('.pa-frame')!.className).toBe('pa-frame pa-frame--compact');
  });
});

describe('the title bar', () => {
  function chrome(kind: 'custom' | 'native-overlay', inset = 0) {
    const listeners: ((on: boolean) => void)[] = [];
    const calls: string[] = [];
    return {
      calls,
      tell: (on: boolean) => listeners.forEach((listener) => listener(on)),
      chrome: {
        chrome: kind,
        inlineStartInset: inset,
        minimize: async () => void calls.push('minimize'),
        toggleMaximize: async () => void calls.push('toggleMaximize'),
        close: async () => void calls.push('close'),
        isMaximized: async () => false,
        onMaximizeChange: (listener: (on: boolean) => void) => {
          listeners.push(listener);
          return () => listeners.splice(listeners.indexOf(listener), 1);
        },
      },
    };
  }

  async function bar(window: ReturnType<typeof chrome>['chrome'] | null) {
    const { controller } = makeController();
    vi.spyOn(controller, 'boot').mockResolvedValue();
    (controller.host.platform as { window: unknown }).window = window;
    return mountWithApp(<AppShell />, controller);
  }

  it('runs the window operations, names the middle button by the state, and maximises on a double click', async () => {
    const fake = chrome('custom');
    await bar(fake.chrome);
    fireEvent.click(screen.getByRole('button', { name: 'Свернуть' }));
    fireEvent.click(screen.getByRole('button', { name: 'Развернуть' }));
    fireEvent.doubleClick(document.querySelector('.pa-titlebar__space')!);
    fireEvent.doubleClick(screen.getByRole('button', { name: 'Закрыть окно' }));
    fireEvent.click(screen.getByRole('button', { name: 'Закрыть окно' }));
    expect(fake.calls).toEqual(['minimize', 'toggleMaximize', 'toggleMaximize', 'close']);
    act(() => fake.tell(true));
    expect(screen.getByRole('button', { name: 'Вернуть прежний размер' })).toBeTruthy();
    expect(document.querySelector('.pa-titlebar')!.getAttribute('data-drag-region')).toBe('true');
    expect(document.querySelector('.pa-titlebar__space')!.getAttribute('data-drag-region')).toBe('true');
  });

  it('leaves the buttons to the system where it draws them, keeping their room free', async () => {
    await bar(chrome('native-overlay', 78).chrome);
    expect(screen.queryByRole('button', { name: 'Свернуть' })).toBeNull();
    expect(document.querySelector<HTMLElement>('.pa-titlebar')!.style.paddingInlineStart).toBe('78px');
  });

  it('is not there when the host has no window', async () => {
    await bar(null);
    expect(document.querySelector('.pa-titlebar')).toBeNull();
    expect(document.querySelector('.pa-frame')).toBeTruthy();
  });
});
