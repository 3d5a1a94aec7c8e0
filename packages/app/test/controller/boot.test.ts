import { afterEach, describe, expect, it, vi } from 'vitest';
import { errorTextsFor } from '../../src/i18n';
import type { AppController } from '../../src/controller';
import type { MemoryVaultStorage } from '../../src/vault';
import { Clock, bootedWithVault, fakeAppHost, makeController, memoryVault, queueFile } from './fake-app-host';

const ru = errorTextsFor('ru');
const running: AppController[] = [];
const track = <T extends { controller: AppController }>(h: T): T => {
  running.push(h.controller);
  return h;
};

afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
  vi.useRealTimers();
});

describe('boot', () => {
  it('shows onboarding on a first start, without a toast or retries', async () => {
    const { controller, toasts, host } = track(makeController());
    await controller.boot();
    const state = controller.getState();
    expect(state.booting).toBe(false);
    expect(state.route).toEqual({ name: 'onboarding', step: 1 });
    expect(toasts).toEqual([]);
    expect(controller.vaultRetryTimer).toBeNull();
    expect(host.restored).toEqual(['local']);
  });

  it('restores the stored vault: its notes, its change queue, and "onboarded"', async () => {
    const clock = new Clock();
    const storage = memoryVault(clock, {
      'Входящие/План.md': '# План\n\nкупить хлеб',
      '.pernoka/sync-queue.json': JSON.stringify({ version: 1, changes: [{ path: 'Входящие/План.md', kind: 'put', at: 5 }] }),
    });
    const host = fakeAppHost({ vaults: { local: storage } });
    const { controller } = track(makeController(host, {}, clock));
    await controller.boot();
    const state = controller.getState();
    expect(state.route).toEqual({ name: 'list' });
    expect(state.notes.map((note) => note.title)).toEqual(['План']);
    expect(state.folders.map((folder) => folder.path)).toEqual(['Входящие']);
    expect(state.sync.pending).toBe(1);
    expect(state.sync.noteCount).toBe(1);
    expect(state.vaultError).toBeNull();
    expect(host.prefs.values.get('onboarded')).toBe(true);
  });

  it('runs once when called twice before it ends, and again after it ended', async () => {
    const { controller, host } = track(makeController(fakeAppHost({ vaults: { local: memoryVault(new Clock()) } })));
    const first = controller.boot();
    expect(controller.boot()).toBe(first);
    await first;
    expect(host.restored).toEqual(['local']);
    await controller.boot();
    expect(host.restored).toEqual(['local', 'local']);
  });

  it('comes up with the default settings and says so when the preferences cannot be read', async () => {
    const host = fakeAppHost();
    host.prefs.failReads = true;
    const { controller, toasts } = track(makeController(host));
    await controller.boot();
    expect(controller.getState().booting).toBe(false);
    expect(controller.getState().route).toEqual({ name: 'onboarding', step: 1 });
    expect(controller.getState().locale).toBe('ru');
    expect(toasts.map((toast) => toast.message)).toEqual([ru.errors.prefsUnreadable]);
  });

  it('takes stored settings as stored and checked ones only among their values', async () => {
    const host = fakeAppHost({
      prefs: {
        locale: 'en',
        'attachments.placement': 'elsewhere',
        'attachments.naming': 'original',
        'search.mode': 'memory',
        'security.autoLockMinutes': null,
        'search.recent': ['план', 7, 'хлеб'],
        'list.sort': 'not a map',
        account: { email: ' Anna@Example.RU ', marketingOptIn: true, analyticsOptIn: false },
      },
    });
    const { controller } = track(makeController(host));
    await controller.boot();
    expect(controller.getState().locale).toBe('en');
    expect(controller.settings.attachmentPlacement).toBe('shared');
    expect(controller.settings.attachmentNaming).toBe('original');
    expect(controller.settings.searchMode).toBe('memory');
    expect(controller.settings.autoLockMinutes).toBeNull();
    expect(controller.getState().recentQueries).toEqual(['план', 'хлеб']);
    expect(controller.getState().sortByFolder).toEqual({});
    expect(controller.owner()).toBe('anna@example.ru');
    expect(host.restored).toEqual(['anna@example.ru']);
  });
});

describe('a vault folder that cannot be opened', () => {
  it('shows the list with the folder message, a toast leading to the sync settings, and five retries', async () => {
    vi.useFakeTimers();
    const host = fakeAppHost({ prefs: { onboarded: true } });
    const { controller, toasts } = track(makeController(host));
    await controller.boot();
    const state = controller.getState();
    expect(state.route).toEqual({ name: 'list' });
    expect(state.syncError).toBe(ru.errors.folderUnavailable);
    expect(state.sync.state).toBe('error');
    expect(toasts).toHaveLength(1);
    expect(toasts[0].message).toBe(ru.errors.folderUnavailable);
    expect(toasts[0].actionLabel).toBe('Выбрать папку');
    toasts[0].onAction?.();
    expect(controller.getState().route).toEqual({ name: 'settings', section: 'sync' });

    const asked: number[] = [];
    let at = 0;
    for (const delay of [500, 1500, 4000, 10000, 30000]) {
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(host.restored.length - 1).toBe(asked.length);
      await vi.advanceTimersByTimeAsync(1);
      at += delay;
      asked.push(at);
      expect(host.restored.length - 1).toBe(asked.length);
    }
    await vi.advanceTimersByTimeAsync(600_000);
    expect(host.restored).toHaveLength(6);
  });

  it('opens the folder once it is back and clears only its own message', async () => {
    vi.useFakeTimers();
    const clock = new Clock();
    const host = fakeAppHost({ prefs: { onboarded: true } });
    const { controller } = track(makeController(host, {}, clock));
    await controller.boot();
    await vi.advanceTimersByTimeAsync(500);
    host.vaults.set('local', memoryVault(clock, { 'Заметка.md': '# Заметка' }));
    await vi.advanceTimersByTimeAsync(1500);
    expect(controller.getState().notes).toHaveLength(1);
    expect(controller.getState().syncError).toBeNull();
    expect(controller.getState().sync.state).toBe('synced');
    expect(controller.vaultRetryTimer).toBeNull();

    // Another text in the indicator stays when a retry succeeds.
    controller.reportError('Не удалось синхронизировать · Повторить');
    expect(await controller.retryVault()).toBe(true);
    expect(controller.getState().syncError).toBe('Не удалось синхронизировать · Повторить');
  });

  it('stops retrying the stored folder once the user opened another vault, also with a retry under way', async () => {
    vi.useFakeTimers();
    const clock = new Clock();
    const host = fakeAppHost({ prefs: { onboarded: true } });
    const { controller } = track(makeController(host, {}, clock));
    await controller.boot();

    // Picked within the first retry's delay: no retry reopens it.
    expect(await controller.openVault(memoryVault(clock, { 'Новая.md': '# Новая' }))).toBe('ok');
    const store = controller.vaultRef!;
    const reopen = vi.spyOn(store, 'open');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(reopen).not.toHaveBeenCalled();
    expect(host.restored).toEqual(['local']);
    expect(controller.vaultRetryTimer).toBeNull();

    // Picked while a retry waits for the host: the stored folder, back by then, does not replace it.
    const second = track(makeController(fakeAppHost({ prefs: { onboarded: true } }), {}, clock));
    await second.controller.boot();
    let answer: (storage: MemoryVaultStorage) => void = () => undefined;
    second.host.restoreVault = () => new Promise((resolve) => (answer = resolve));
    await vi.advanceTimersByTimeAsync(500);
    expect(await second.controller.openVault(memoryVault(clock, { 'Выбранная.md': '# Выбранная' }))).toBe('ok');
    const picked = second.controller.vaultRef;
    answer(memoryVault(clock, { 'Старая.md': '# Старая' }));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(second.controller.vaultRef).toBe(picked);
    expect(second.controller.getState().notes.map((note) => note.path)).toEqual(['Выбранная.md']);
  });

  it('opens a vault whose root cannot be listed as unreadable and retries it', async () => {
    vi.useFakeTimers();
    const clock = new Clock();
    const storage = memoryVault(clock, { 'a.md': '# A' });
    const list = storage.list.bind(storage);
    let broken = true;
    storage.list = async (folder) => {
      if (broken && folder === '') throw new Error('/home/user/Заметки: Permission denied (os error 13)');
      return list(folder);
    };
    const host = fakeAppHost({ vaults: { local: storage } });
    const { controller } = track(makeController(host, {}, clock));
    await controller.boot();
    expect(controller.getState().route).toEqual({ name: 'list' });
    expect(controller.getState().syncError).toBe(ru.errors.folderUnavailable);
    expect(controller.getState().vaultError).toBe('/home/user/Заметки: Permission denied (os error 13)');
    expect(controller.errorCodes).toEqual(['FOLDER_UNAVAILABLE']);
    broken = false;
    await vi.advanceTimersByTimeAsync(500);
    expect(controller.getState().notes.map((note) => note.path)).toEqual(['a.md']);
    expect(controller.getState().syncError).toBeNull();
  });
});

describe('owners', () => {
  it('switches to the new owner\'s vault and leaves a route the user chose meanwhile', async () => {
    const clock = new Clock();
    const mine = memoryVault(clock, { 'Моя.md': '# Моя' });
    const theirs = memoryVault(clock, { 'Рабочая.md': '# Рабочая' });
    const host = fakeAppHost({ vaults: { local: mine, 'anna@example.ru': theirs } });
    const { controller } = track(makeController(host, {}, clock));
    await controller.boot();

    // The same owner: nothing happens, the answer tells whether a vault is open.
    expect(await controller.switchOwnerForTest()).toBe(true);
    expect(host.restored).toEqual(['local']);

    controller.patch({ account: { email: 'Anna@example.ru', marketingOptIn: false, analyticsOptIn: false } });
    // The user moves on while the switch waits for the new owner's vault.
    const restore = host.restoreVault.bind(host);
    host.restoreVault = (owner) => {
      controller.navigate({ name: 'help' });
      return restore(owner);
    };
    expect(await controller.switchOwner()).toBe(true);
    expect(controller.openedForTest()).toBe('anna@example.ru');
    expect(controller.getState().notes.map((note) => note.title)).toEqual(['Рабочая']);
    expect(controller.getState().route).toEqual({ name: 'help' });

    // Signing out to an owner without a vault leads to the folder choice.
    controller.patch({ account: null });
    host.vaults.delete('local');
    expect(await controller.switchOwner()).toBe(false);
    expect(controller.getState().route).toEqual({ name: 'help' });
    expect(controller.vaultRef).toBeNull();
  });

  it('shows the second onboarding step when the new owner has no vault and the route is untouched', async () => {
    const clock = new Clock();
    const host = fakeAppHost({ vaults: { local: memoryVault(clock) } });
    const { controller } = track(makeController(host, {}, clock));
    await controller.boot();
    controller.patch({ account: { email: 'b@example.ru', marketingOptIn: false, analyticsOptIn: false } });
    expect(await controller.switchOwner()).toBe(false);
    expect(controller.getState().route).toEqual({ name: 'onboarding', step: 2 });
    expect(controller.getState().notes).toEqual([]);
  });
});

describe('rescans', () => {
  it('picks up a note added by another program and one moved to another name', async () => {
    const { controller, storage } = track(await bootedWithVault({ 'a.md': '# A', 'b.md': '# B' }));
    expect(await controller.rescanVault()).toBe(false);
    storage.writeSync('c.md', new TextEncoder().encode('# C'));
    expect(await controller.rescanVault()).toBe(true);
    expect(controller.getState().notes.map((note) => note.path).sort()).toEqual(['a.md', 'b.md', 'c.md']);
    await storage.rename('c.md', 'd.md');
    expect(await controller.rescanVault()).toBe(true);
    expect(controller.getState().notes.map((note) => note.path).sort()).toEqual(['a.md', 'b.md', 'd.md']);
  });
});

describe('the change queue file', () => {
  it('is written for a new note with no backend attached', async () => {
    const { controller, storage } = track(await bootedWithVault());
    const path = await controller.createNote(undefined, 'Список');
    await controller.writes.settled();
    expect(queueFile(storage)?.changes.map((change) => [change.path, change.kind])).toEqual([[path, 'put']]);
  });
});

describe('closing', () => {
  it('runs no search that was due when the controller closed', async () => {
    vi.useFakeTimers();
    const { controller } = track(await bootedWithVault({ 'Хлеб.md': '# Хлеб\n\nржаной' }));
    controller.setQuery('ржаной');
    controller.dispose();
    await vi.advanceTimersByTimeAsync(1_000);
    expect(controller.getState().results).toEqual([]);
  });
});
