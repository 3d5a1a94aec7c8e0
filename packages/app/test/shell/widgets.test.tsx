import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { ActionMenu, LONG_PRESS_MS, SyncIndicator, useLongPress, usePullGesture, type ActionMenuItem } from '../../src/shell';
import type { SyncLink } from '../../src/controller';
import { makeController } from '../controller/fake-app-host';
import { buttonLabel, mountWithApp, resizeWindow } from './render';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('long press', () => {
  function Row({ action, haptic }: { action: () => void; haptic?: () => void }) {
    return <div data-testid="row" {...useLongPress(action, haptic)} />;
  }

  it('fires after 500 ms of holding with the haptic first, not after 400 ms; a right click fires at once', () => {
    vi.useFakeTimers();
    const order: string[] = [];
    render(<Row action={() => order.push('action')} haptic={() => order.push('haptic')} />);
    const row = screen.getByTestId('row');
    fireEvent.pointerDown(row);
    act(() => vi.advanceTimersByTime(400));
    fireEvent.pointerUp(row);
    act(() => vi.advanceTimersByTime(1000));
    expect(order).toEqual([]);
    fireEvent.pointerDown(row);
    act(() => vi.advanceTimersByTime(LONG_PRESS_MS));
    expect(order).toEqual(['haptic', 'action']);
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    fireEvent.pointerDown(row);
    act(() => void row.dispatchEvent(menu));
    act(() => vi.advanceTimersByTime(1000));
    expect(menu.defaultPrevented).toBe(true);
    expect(order).toEqual(['haptic', 'action', 'action']);
  });

  it('a pointer that leaves cancels, and a new press restarts the wait', () => {
    vi.useFakeTimers();
    const action = vi.fn();
    render(<Row action={action} />);
    const row = screen.getByTestId('row');
    fireEvent.pointerDown(row);
    fireEvent.pointerLeave(row);
    act(() => vi.advanceTimersByTime(600));
    fireEvent.pointerDown(row);
    act(() => vi.advanceTimersByTime(300));
    fireEvent.pointerDown(row);
    act(() => vi.advanceTimersByTime(300));
    expect(action).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(200));
    expect(action).toHaveBeenCalledOnce();
  });
});

describe('pull gesture', () => {
  function List(props: { disabled?: boolean; onPullToRefresh: () => void; onPullToSearch: () => void }) {
    const { progress, handlers } = usePullGesture(props);
    return <div data-testid="list" data-progress={progress} {...handlers} />;
  }
  const touches = (y: number, n = 1) => Array.from({ length: n }, (_, i) => ({ clientY: y, clientX: i * 30, identifier: i }));

  it.each([
    ['63 px with one finger', 63, 1, 0, null],
    ['64 px with one finger', 64, 1, 0, 'search'],
    ['90 px with two fingers', 90, 2, 0, 'refresh'],
    ['90 px while the list is scrolled', 90, 1, 12, null],
  ] as const)('%s', (_, distance, fingers, scrollTop, runs) => {
    const onPullToRefresh = vi.fn();
    const onPullToSearch = vi.fn();
    render(<List onPullToRefresh={onPullToRefresh} onPullToSearch={onPullToSearch} />);
    const list = screen.getByTestId('list');
    list.scrollTop = scrollTop;
    fireEvent.touchStart(list, { touches: touches(100) });
    fireEvent.touchMove(list, { touches: touches(100 + distance / 2, fingers) });
    fireEvent.touchMove(list, { touches: touches(100 + distance, fingers) });
    const progress = Number(list.dataset.progress);
    fireEvent.touchEnd(list, { touches: [] });
    expect(progress).toBe(scrollTop > 0 ? 0 : Math.min(1, distance / 64));
    expect(list.dataset.progress).toBe('0');
    expect(onPullToSearch).toHaveBeenCalledTimes(runs === 'search' ? 1 : 0);
    expect(onPullToRefresh).toHaveBeenCalledTimes(runs === 'refresh' ? 1 : 0);
  });

  it('a disabled pull and a push upwards do nothing', () => {
    const onPullToSearch = vi.fn();
    const { rerender } = render(<List disabled onPullToRefresh={() => undefined} onPullToSearch={onPullToSearch} />);
    const list = screen.getByTestId('list');
    fireEvent.touchStart(list, { touches: touches(100) });
    fireEvent.touchMove(list, { touches: touches(200) });
    expect(list.dataset.progress).toBe('0');
    fireEvent.touchEnd(list, { touches: [] });
    rerender(<List onPullToRefresh={() => undefined} onPullToSearch={onPullToSearch} />);
    fireEvent.touchStart(list, { touches: touches(100) });
    fireEvent.touchMove(list, { touches: touches(20) });
    expect(list.dataset.progress).toBe('0');
    fireEvent.touchEnd(list, { touches: [] });
    expect(onPullToSearch).not.toHaveBeenCalled();
  });
});

describe('action menu', () => {
  const items = (onSelect: (id: string) => void): ActionMenuItem[] => [
    { id: 'pin', label: 'Закрепить', onSelect: () => onSelect('pin') },
    { id: 'hidden', label: 'Зашифровать', hidden: true, onSelect: () => onSelect('hidden') },
    { id: 'delete', label: 'Удалить', danger: true, onSelect: () => onSelect('delete') },
  ];

  it.each([
    [800, 'a sheet', false],
    [1000, 'a dialog with a close button', true],
  ])('at %i px is %s; a choice runs and closes', async (width, _, closeButton) => {
    resizeWindow(width);
    const chosen: string[] = [];
    const onClose = vi.fn();
    await mountWithApp(<ActionMenu open title="Заметка" items={items((id) => chosen.push(id))} onClose={onClose} />);
    const menu = screen.getByRole('menu');
    expect([...menu.querySelectorAll('[role="menuitem"]')].map((item) => [item.textContent, item.className])).toEqual([
      ['Закрепить', 'pa-menu__item'],
      ['Удалить', 'pa-menu__item pa-menu__item--danger'],
    ]);
    expect(screen.queryByRole('button', { name: 'Закрыть' }) !== null).toBe(closeButton);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Удалить' }));
    expect(chosen).toEqual(['delete']);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('with every item hidden shows an empty menu under its title', async () => {
    await mountWithApp(<ActionMenu open title="Папка" items={[{ id: 'a', label: 'А', hidden: true, onSelect: () => undefined }]} onClose={() => undefined} />);
    expect(screen.getByRole('menu').children).toHaveLength(0);
    expect(screen.getByRole('heading', { name: 'Папка' })).toBeTruthy();
  });
});

describe('sync indicator', () => {
  it.each([
    [true, 'synced', 'Синхронизировано'],
    [true, 'syncing', 'Синхронизация'],
    [true, 'error', 'Не удалось синхронизировать'],
    [true, 'offline', 'Оффлайн'],
    [false, 'synced', 'Оффлайн'],
    [true, 'paused', 'Синхронизировано'],
  ])('online %s, state %s reads "%s"', async (online, state, label) => {
    const { controller } = makeController();
    vi.spyOn(controller, 'boot').mockResolvedValue();
    await mountWithApp(<SyncIndicator />, controller);
    act(() => controller.patch({ online, sync: { state: state as 'synced', lastSyncAt: null, noteCount: 0, bytes: 0 } }));
    expect(screen.getByRole('button', { name: `Состояние синхронизации: ${label}` })).toBeTruthy();
  });

  it('its sheet shows the last sync, the count and size; with an error it retries and closes', async () => {
    const { controller } = makeController();
    vi.spyOn(controller, 'boot').mockResolvedValue();
    const at = new Date(2026, 0, 5, 9, 7).getTime();
    controller.patch({ syncError: 'Сервер не отвечает · Повторить', sync: { state: 'error', lastSyncAt: at, noteCount: 21, bytes: 1536 } });
    const run = vi.spyOn(controller, 'syncNow').mockResolvedValue();
    await mountWithApp(<SyncIndicator />, controller);
    fireEvent.click(screen.getByRole('button', { name: /^Состояние синхронизации/ }));
    const sheet = screen.getByRole('dialog', { name: 'Синхронизация' });
    expect(sheet.textContent).toContain('Последняя синхронизация09:07');
    expect(sheet.textContent).toContain('21 заметка2 КБ');
    expect(sheet.textContent).toContain('Сервер не отвечает · Повторить');
    const button = [...sheet.querySelectorAll('button')].find((b) => buttonLabel(b) === 'Повторить')!;
    fireEvent.click(button);
    expect(run).toHaveBeenCalledWith({ byHand: true });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('"sync now" without a backend says there is nothing to sync with; automatic runs say nothing', async () => {
    const { controller } = makeController();
    vi.spyOn(controller, 'boot').mockResolvedValue();
    await mountWithApp(<SyncIndicator />, controller);
    const toast = vi.spyOn(controller, 'toast');
    await act(async () => controller.syncNow({}));
    expect(toast).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: /^Состояние синхронизации/ }));
    expect(screen.getByRole('dialog').textContent).toContain('ещё не было');
    await act(async () => {
      fireEvent.click([...screen.getByRole('dialog').querySelectorAll('button')].find((b) => buttonLabel(b) === 'Синхронизировать сейчас')!);
    });
    expect(toast.mock.calls.map(([t]) => t.message)).toEqual([
      'Заметки хранятся только на этом устройстве — синхронизировать не с чем. Выберите хранилище в настройках',
    ]);
  });

  it('with a sync link the run is the link\'s', async () => {
    const syncNow = vi.fn<SyncLink['syncNow']>().mockResolvedValue();
    const link = { syncNow } as unknown as SyncLink;
    const { controller } = makeController(undefined, { seams: () => ({ sync: link }) });
    await controller.syncNow({ byHand: true, announce: true });
    expect(syncNow).toHaveBeenCalledWith({ byHand: true, announce: true });
  });
});
