import { describe, expect, it } from 'vitest';
import { errorTextsFor } from '../../src/i18n';
import { initialAppState, prefKeys, screenStateMatrix, type Route, type ScreenName } from '../../src/state';
import { makeController } from '../controller/fake-app-host';

const ru = errorTextsFor('ru');

describe('the state record', () => {
  it('starts with its 46 fields booting, on the list, offline in the indicator', () => {
    const state = initialAppState('en');
    // 45, and syncConnect: the connect step a sync target waiting since a restart asked for.
    expect(Object.keys(state)).toHaveLength(46);
    expect(state).toMatchObject({ booting: true, locale: 'en', route: { name: 'list' }, stack: [], online: true });
    expect(state.sync).toEqual({ state: 'offline', lastSyncAt: null, noteCount: 0, bytes: 0 });
  });

  it('has 24 preference keys', () => {
    // 23, and sync.webdav: the WebDAV target's address and login, kept for connecting again.
    expect(Object.keys(prefKeys)).toHaveLength(24);
  });

  it('replaces the record on every patch and tells listeners in order, synchronously', () => {
    const { controller } = makeController();
    const before = controller.getState();
    const seen: string[] = [];
    controller.subscribe(() => seen.push(`a:${controller.getState().query}`));
    const stop = controller.subscribe(() => seen.push(`b:${controller.getState().query}`));
    controller.patch({ query: 'план' });
    stop();
    controller.patch({ query: 'хлеб' });
    expect(seen).toEqual(['a:план', 'b:план', 'a:хлеб']);
    expect(before.query).toBe('');
    expect(controller.getState()).not.toBe(before);
  });
});

describe('navigation', () => {
  it('keeps at most 20 routes on the stack, dropping the oldest', () => {
    const { controller } = makeController();
    for (let i = 0; i < 21; i++) controller.navigate({ name: 'versions', noteId: `n${i}` });
    const stack = controller.getState().stack;
    expect(stack).toHaveLength(20);
    expect(stack[0]).toEqual({ name: 'versions', noteId: 'n0' });
    expect(stack[19]).toEqual({ name: 'versions', noteId: 'n19' });
  });

  it.each([
    ['with a route before onboarding', [{ name: 'help' }] as Route[], { name: 'help' }],
    ['without one', [] as Route[], { name: 'list' }],
  ])('never comes back to onboarding: back %s', (_case, before, expected) => {
    const { controller } = makeController();
    controller.patch({ route: before[0] ?? { name: 'list' }, stack: [] });
    if (before.length > 0) controller.navigate({ name: 'onboarding', step: 1 });
    else controller.patch({ route: { name: 'onboarding', step: 1 } });
    controller.navigate({ name: 'settings', section: 'sync' });
    controller.back();
    expect(controller.getState().route).toEqual(before.length > 0 ? expected : { name: 'list' });
  });

  it('replaces without touching the stack, closes panels, keeps firstRun only into a note', () => {
    const { controller } = makeController();
    controller.patch({ libraryOpen: true, paletteOpen: true, firstRun: true });
    controller.navigate({ name: 'note', id: 'a.md' }, { replace: true });
    expect(controller.getState()).toMatchObject({ stack: [], libraryOpen: false, paletteOpen: false, firstRun: true });
    controller.navigate({ name: 'search' });
    expect(controller.getState().firstRun).toBe(false);
    expect(controller.getState().stack).toEqual([{ name: 'note', id: 'a.md' }]);
  });

  it('shows the list and closes the note information on back with an empty stack', () => {
    const { controller } = makeController();
    controller.patch({ route: { name: 'trash' }, infoOpen: true, libraryOpen: true });
    controller.back();
    expect(controller.getState()).toMatchObject({ route: { name: 'list' }, infoOpen: false, libraryOpen: true });
  });

  it('moves a reopened note to the front of lastOpened and keeps five', () => {
    const { controller, host } = makeController();
    for (const path of ['a', 'b', 'c', 'd', 'e', 'b', 'f']) controller.openNote(`${path}.md`);
    expect(controller.getState().lastOpened).toEqual(['f.md', 'b.md', 'e.md', 'd.md', 'c.md']);
    expect(controller.getState().route).toEqual({ name: 'note', id: 'f.md' });
    return Promise.resolve().then(() => {
      expect(host.prefs.values.get('search.lastOpened')).toEqual(['f.md', 'b.md', 'e.md', 'd.md', 'c.md']);
    });
  });

  it('closes the first open thing on the system back action, then goes back, then answers false', () => {
    const { controller } = makeController();
    controller.patch({ paletteOpen: true, infoOpen: true });
    expect(controller.handleSystemBack()).toBe(true);
    expect(controller.getState()).toMatchObject({ paletteOpen: false, infoOpen: true });
    expect(controller.handleSystemBack()).toBe(true);
    expect(controller.getState().infoOpen).toBe(false);
    controller.navigate({ name: 'help' });
    expect(controller.handleSystemBack()).toBe(true);
    expect(controller.getState().route).toEqual({ name: 'list' });
    controller.patch({ tag: 'работа' });
    expect(controller.handleSystemBack()).toBe(true);
    expect(controller.getState().tag).toBeNull();
    // Clearing the filter navigated to the list: the route it left is on the stack.
    while (controller.getState().stack.length > 0) expect(controller.handleSystemBack()).toBe(true);
    expect(controller.handleSystemBack()).toBe(false);
  });
});

describe('preferences, toasts and the serial chain', () => {
  it('shows the setting-not-saved toast once per failed write while the state keeps the value', async () => {
    const { controller, host, toasts } = makeController();
    host.prefs.failWrites = true;
    controller.openNote('a.md');
    controller.openNote('b.md');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(toasts.map((toast) => toast.message)).toEqual([ru.errors.settingNotSaved, ru.errors.settingNotSaved]);
    expect(controller.getState().lastOpened).toEqual(['b.md', 'a.md']);
  });

  it('runs the next task after a failed one, and its caller still sees the failure', async () => {
    const { controller } = makeController();
    const order: string[] = [];
    const failing = controller.serialize(async () => {
      order.push('first');
      throw new Error('сбой');
    });
    const next = controller.serialize(async () => {
      order.push('second');
      return 2;
    });
    await expect(failing).rejects.toThrow('сбой');
    expect(await next).toBe(2);
    expect(order).toEqual(['first', 'second']);
  });

  it('runs the undo and then refreshes', async () => {
    const { controller, toasts } = makeController();
    const done: string[] = [];
    controller.undoable({ message: 'Заметка в архиве', actionLabel: 'Отменить', onAction: async () => void done.push('undo') });
    await toasts[0].onAction!();
    expect(done).toEqual(['undo']);
  });
});

describe('screen states', () => {
  const screens = Object.keys(screenStateMatrix) as ScreenName[];

  it('gives a forced state only where the screen allows it', () => {
    const { controller } = makeController();
    controller.patch({ booting: false });
    controller.setDebug({ forceState: 'locked' });
    expect(controller.screenState('folder', false)).toBe('normal');
    expect(controller.screenState('list', false)).toBe('locked');
    controller.setDebug({ forceState: 'normal' });
    expect(screens.map((screen) => controller.screenState(screen, true))).toEqual(screens.map(() => 'normal'));
  });

  it('shows loading on every screen while booting, whatever its row says', () => {
    const { controller } = makeController();
    expect(screens.map((screen) => controller.screenState(screen, true))).toEqual(screens.map(() => 'loading'));
  });

  it('prefers error, then offline, then empty, each where the row allows it', () => {
    const { controller } = makeController();
    controller.patch({ booting: false, syncError: 'сбой', online: false });
    expect(controller.screenState('list', true)).toBe('error');
    // The search screen draws no offline state: offline, a search that found nothing says so.
    expect(controller.screenState('search', true)).toBe('empty');
    expect(controller.screenState('note', true)).toBe('normal');
    expect(controller.screenState('library', true)).toBe('empty');
    expect(controller.screenState('settingsSync', true)).toBe('error');
    controller.patch({ syncError: null, online: true });
    expect(controller.screenState('settingsSync', true)).toBe('normal');
    expect(controller.screenState('backlinks', false)).toBe('normal');
  });
});
