import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AppController } from '../../src/controller';
import { SyncOps, syncContextOf, type SyncBackendFactories } from '../../src/controller/sync-ops';
import { loadSyncState, type SyncBackend } from '../../src/sync';
import { MemoryBackend } from '../sync/memory-backend';
import { MemoryCredentials } from '../account/service-harness';
import { fakeAppHost, makeController, memoryVault, type Harness } from './fake-app-host';
import { Clock } from '../notes/helpers';
import type { MemoryVaultStorage } from '../../src/vault';
import { stringsFor } from '../../src/i18n';
import { syncStatusOf } from '../../src/shell/SyncIndicator';
import { syncStatusOf as pageStatusOf } from '../../src/screens/settings/sync-status';

const running: AppController[] = [];
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
  vi.useRealTimers();
});

const NO_BACKEND_TEXT = 'Заметки хранятся только на этом устройстве — синхронизировать не с чем. Выберите хранилище в настройках';
const SIGN_IN_AGAIN = 'Вход в облако истёк — войдите снова, чтобы синхронизация продолжилась';
const ASK_CLOUD = 'Вы вошли в облако. Синхронизировать заметки с ним?';

/** A memory backend that counts its runs (one listing each) and can be held inside a listing. */
class CountingBackend extends MemoryBackend {
  runs = 0;
  hold: Promise<void> | null = null;
  failList = false;
  override async list() {
    this.runs++;
    if (this.hold) await this.hold;
    if (this.failList) throw new Error('listing broke');
    return super.list();
  }
}

interface Rig extends Harness {
  clock: Clock;
  storage: MemoryVaultStorage;
  sync: SyncOps;
  signedIn: { value: boolean };
  /** Whether the window is shown, as the slice asks it. */
  shown: { value: boolean };
  messages(): string[];
}

async function rig({
  prefs = {} as Record<string, unknown>,
  files = { 'a.md': 'a' } as Record<string, string>,
  factories = {} as SyncBackendFactories,
  heldCopy = undefined as MemoryVaultStorage | null | undefined,
} = {}): Promise<Rig> {
  const clock = new Clock();
  const storage = memoryVault(clock, files);
  const host = fakeAppHost({ prefs: { onboarded: true, ...prefs }, vaults: { local: storage } });
  host.credentials = new MemoryCredentials();
  // The copy folder the host still holds from earlier in its run (absent: a host without one).
  if (heldCopy !== undefined) host.platform.heldSyncFolder = async () => heldCopy;
  const signedIn = { value: false };
  const shown = { value: true };
  let sync!: SyncOps;
  const harness = makeController(
    host,
    {
      store: { renameDelayMs: 0 },
      seams: (c) => {
        const ctx = syncContextOf(c);
        sync = new SyncOps({ ...ctx, hasSession: () => signedIn.value, beginSignIn: () => undefined, visible: () => shown.value }, factories);
        return { sync };
      },
    },
    clock,
  );
  running.push(harness.controller);
  await harness.controller.boot();
  return { ...harness, clock, storage, sync, signedIn, shown, messages: () => harness.toasts.map((t) => t.message) };
}

/** Lets promise callbacks and zero-delay timers run under fake timers. */
async function flush(): Promise<void> {
  for (let i = 0; i < 5; i++) await vi.advanceTimersByTimeAsync(0);
}

describe('the sync timer', () => {
  it('runs once, 5 s after the last of a burst of saves; nothing runs without a backend', async () => {
    const r = await rig();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const backend = new CountingBackend();
    // Without a backend the saves are queued and counted, but no timer starts.
    for (let i = 0; i < 3; i++) await r.controller.save('a.md', `a ${i}`);
    await flush();
    expect(r.controller.getState().sync.pending).toBe(1);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(backend.runs).toBe(0);

    const attached = r.controller.attachBackend(backend);
    await vi.advanceTimersByTimeAsync(0);
    await attached;
    expect(backend.runs).toBe(1);
    expect(r.messages()).toContain('Выложено 1 · получено 0');

    for (let i = 0; i < 10; i++) {
      await r.controller.save('a.md', `b ${i}`);
      await vi.advanceTimersByTimeAsync(1_000);
    }
    expect(backend.runs).toBe(1);
    await vi.advanceTimersByTimeAsync(3_999);
    expect(backend.runs).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    await flush();
    expect(backend.runs).toBe(2);
    expect(new TextDecoder().decode(backend.files.get('a.md')!.data)).toBe('b 9');
    expect(r.controller.getState().sync).toMatchObject({ state: 'synced', pending: 0 });
  });

  it('focus right after a run runs only with changes waiting; coming online runs; a run asked for meanwhile joins it', async () => {
    const r = await rig();
    const backend = new CountingBackend();
    await r.controller.attachBackend(backend);
    expect(backend.runs).toBe(1);
    await r.controller.resumeSync();
    expect(backend.runs).toBe(1);
    r.controller.scheduleSync('a.md');
    await r.controller.resumeSync();
    expect(backend.runs).toBe(2);

    let release!: () => void;
    backend.hold = new Promise((resolve) => (release = resolve));
    r.controller.setOnline(true);
    const byHand = r.controller.syncNow({ byHand: true });
    expect(r.controller.getState().sync.state).toBe('syncing');
    release();
    await byHand;
    expect(backend.runs).toBe(3);
    expect(r.controller.getState().sync.state).toBe('synced');
  });

  it('offline: no run, the indicator says offline; the next online event runs', async () => {
    const r = await rig();
    const backend = new CountingBackend();
    await r.controller.attachBackend(backend);
    r.controller.setOnline(false);
    await r.controller.syncNow({ byHand: true });
    expect(backend.runs).toBe(1);
    expect(r.controller.getState()).toMatchObject({ online: false, syncError: null, sync: { state: 'offline' } });
    r.controller.setOnline(true);
    await vi.waitFor(() => expect(backend.runs).toBe(2));
  });
});

describe('pulling while this device changes nothing', () => {
  const text = async (r: Rig, path: string) => new TextDecoder().decode((await r.storage.read(path)) ?? new Uint8Array());
  const advance = async (r: Rig, ms: number) => {
    r.clock.advance(ms);
    await vi.advanceTimersByTimeAsync(ms);
    await flush();
  };

  // Each case: what happens after the attach run, the runs there are then (the attach run is 1),
  // and whether the other device's line reached this one.
  it.each<[string, (r: Rig) => Promise<unknown>, number, boolean]>([
    ['focus with an empty queue after 30 s', async (r) => (await advance(r, 30_000), r.controller.resumeSync()), 2, true],
    ['focus 29 s after the last run', async (r) => (await advance(r, 29_000), r.controller.resumeSync()), 1, false],
    [
      'focus twice after a quiet spell: the second within 30 s of the first run',
      async (r) => {
        await advance(r, 40_000);
        await r.controller.resumeSync();
        await advance(r, 10_000);
        await r.controller.resumeSync();
      },
      2,
      true,
    ],
    ['the window shown for 2 minutes, then 2 more', (r) => advance(r, 240_000), 3, true],
    ['the window shown for 119 s', (r) => advance(r, 119_000), 1, false],
    [
      'the window hidden at the 2 minutes, then shown and focused',
      async (r) => {
        r.shown.value = false;
        await advance(r, 130_000);
        expect(r.sync.hasEngine()).toBe(true);
        r.shown.value = true;
        await r.controller.resumeSync();
      },
      2,
      true,
    ],
    ['offline for 2 minutes', async (r) => (r.controller.setOnline(false), advance(r, 130_000)), 1, false],
    ['a note opened after a quiet spell', async (r) => (await advance(r, 31_000), r.controller.openNote('a.md'), flush()), 2, true],
    ['a note opened 20 s after the last run', async (r) => (await advance(r, 20_000), r.controller.openNote('a.md'), flush()), 1, false],
  ])('%s', async (_name, act, runs, pulled) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const r = await rig({ files: { 'a.md': 'line one\n' } });
    const backend = new CountingBackend();
    const attached = r.controller.attachBackend(backend);
    await flush();
    await attached;
    expect(backend.runs).toBe(1);
    // The other device adds a line, and it reaches the target.
    await backend.put('a.md', new TextEncoder().encode('line one\nline from A\n'));

    await act(r);
    await flush();
    expect(backend.runs).toBe(runs);
    expect(await text(r, 'a.md')).toBe(pulled ? 'line one\nline from A\n' : 'line one\n');
  });

  it('a run going is not joined by the beat; without a target nothing pulls', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const r = await rig();
    const backend = new CountingBackend();
    const attached = r.controller.attachBackend(backend);
    await flush();
    await attached;
    let release!: () => void;
    backend.hold = new Promise((resolve) => (release = resolve));
    const held = r.controller.syncNow({ byHand: true });
    await advance(r, 125_000);
    expect(backend.runs).toBe(2);
    release();
    await held;
    // The beat counts from the end of that run.
    await advance(r, 119_000);
    expect(backend.runs).toBe(2);
    await advance(r, 1_000);
    expect(backend.runs).toBe(3);

    await r.controller.switchBackend(null);
    await advance(r, 300_000);
    await r.controller.resumeSync();
    r.controller.openNote('a.md');
    await flush();
    expect(backend.runs).toBe(4); // the last run to the old target before it was left
  });
});

describe('the indicator after a run', () => {
  it('a run that ends with an error keeps its text for the indicator and remembers the code', async () => {
    const r = await rig();
    const backend = new CountingBackend();
    await r.controller.attachBackend(backend);
    backend.failList = true;
    await r.controller.syncNow({ byHand: true });
    expect(r.controller.getState().syncError).toEqual(expect.any(String));
    expect(r.controller.errorCodes).toContain('SYNC_FAILED');
    // The library refresh after the run, and any later one, leave the indicator in error.
    expect(r.controller.getState().sync.state).toBe('error');
    await r.controller.save('a.md', 'edited after the failure');
    await r.controller.refresh();
    expect(r.controller.getState().sync.state).toBe('error');
    backend.failList = false;
    await r.controller.syncNow({ byHand: true });
    expect(r.controller.getState().syncError).toBeNull();
    expect(r.controller.getState().sync.state).toBe('synced');
    // An error cleared elsewhere (the vault found again) no longer holds the state either.
    backend.failList = true;
    await r.controller.syncNow({ byHand: true });
    r.controller.clearError();
    await r.controller.refresh();
    expect(r.controller.getState().sync.state).not.toBe('error');
  });

  it('"sync now" without a target says so only when asked by hand; with a lapsed cloud it offers sign-in', async () => {
    const r = await rig();
    await r.controller.syncNow({});
    expect(r.messages()).toEqual([]);
    await r.controller.syncNow({ byHand: true });
    expect(r.messages()).toEqual([NO_BACKEND_TEXT]);
    r.controller.patch({ cloudNeedsSignIn: true });
    await r.controller.syncNow({ byHand: true });
    expect(r.toasts.at(-1)).toMatchObject({ message: SIGN_IN_AGAIN, actionLabel: 'Войти' });
  });
});

describe('choosing the target', () => {
  it('attaching the same id again runs without the summary; switching keeps the other target’s records', async () => {
    const r = await rig({ files: { 'a.md': 'a', 'b.md': 'b' } });
    const first = new CountingBackend({ id: 'webdav', origin: 'https://one.example' });
    await r.controller.attachBackend(first);
    expect(r.messages()).toEqual(['Выложено 2 · получено 0']);
    await r.controller.attachBackend(first);
    expect(first.runs).toBe(2);
    expect(r.messages()).toHaveLength(1);

    const second = new CountingBackend({ id: 'local', origin: '/elsewhere' });
    await r.controller.switchBackend(second);
    expect(r.controller.getState()).toMatchObject({ backendId: 'local', backendChoice: 'local' });
    const state = await loadSyncState(r.storage);
    expect(Object.keys(state.remotes).sort()).toHaveLength(2);
    for (const remote of Object.values(state.remotes)) expect(Object.keys(remote.entries).sort()).toEqual(['a.md', 'b.md']);
    expect(r.host.prefs.values.get('sync.backend')).toBe('local');
  });

  it('this device only is stored as "none" and read back as a choice; the timer then runs nothing', async () => {
    const r = await rig();
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const backend = new CountingBackend();
    const attached = r.controller.attachBackend(backend);
    await flush();
    await attached;
    const detached = r.controller.switchBackend(null);
    await flush();
    await detached;
    expect(r.host.prefs.values.get('sync.backend')).toBe('none');
    expect(r.controller.getState()).toMatchObject({ backendId: null, backendChoice: null });
    await r.controller.save('a.md', 'later');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(backend.runs).toBe(2);
  });
});

describe('restoring the choice at a vault opening', () => {
  const cloud = (made: SyncBackend[]): SyncBackendFactories => ({
    cloud: () => {
      const backend = new CountingBackend({ id: 'pernoka', origin: 'https://cloud.example' });
      made.push(backend);
      return backend;
    },
    yandex: ({ token }) => {
      const backend = new CountingBackend({ id: 'yandex', origin: `token:${token.length}` });
      made.push(backend);
      return backend;
    },
  });

  it.each([
    ['"tovlas" is the cloud, rewritten', { 'sync.backend': 'tovlas' }, true, 'pernoka', 1],
    ['"pernoka" with a session connects', { 'sync.backend': 'pernoka' }, true, 'pernoka', 1],
    ['"none" with a session attaches nothing and asks nothing', { 'sync.backend': 'none' }, true, null, 0],
    ['never chosen with a session only asks', {}, true, null, 0],
    ['a stored null of earlier runs only asks', { 'sync.backend': null }, true, null, 0],
    ['"webdav" is not resumed', { 'sync.backend': 'webdav' }, true, null, 0],
    ['"yandex" without a token attaches nothing', { 'sync.backend': 'yandex' }, false, null, 0],
  ] as const)('%s', async (_name, prefs, session, attachedId, made) => {
    const backends: SyncBackend[] = [];
    const r = await rig({ prefs, factories: cloud(backends) });
    r.signedIn.value = session;
    r.toasts.length = 0;
    await r.sync.resumeCloud();
    expect(backends).toHaveLength(made);
    expect(r.controller.getState().backendId).toBe(attachedId);
    if (prefs['sync.backend' as keyof typeof prefs] === 'tovlas') expect(r.host.prefs.values.get('sync.backend')).toBe('pernoka');
    const asks = r.toasts.filter((t) => t.message === ASK_CLOUD);
    const unchosen = !('sync.backend' in prefs) || prefs['sync.backend' as keyof typeof prefs] === null;
    expect(asks).toHaveLength(unchosen ? 1 : 0);
  });

  it('the ask’s action connects the cloud; "pernoka" without a session asks to sign in', async () => {
    const backends: SyncBackend[] = [];
    const r = await rig({ factories: cloud(backends) });
    r.signedIn.value = true;
    await r.sync.resumeCloud();
    await r.toasts.find((t) => t.message === ASK_CLOUD)!.onAction!();
    expect(r.controller.getState().backendId).toBe('pernoka');
    expect(r.host.prefs.values.get('sync.backend')).toBe('pernoka');

    r.signedIn.value = false;
    await r.controller.attachBackend(null);
    r.host.prefs.values.set('sync.backend', 'pernoka');
    await r.sync.resumeCloud();
    expect(r.controller.getState().cloudNeedsSignIn).toBe(true);
    expect(r.toasts.at(-1)).toMatchObject({ message: SIGN_IN_AGAIN });
  });

  it('Yandex Disk: a blank token connects nothing; a token is kept in the protected storage and resumed', async () => {
    const backends: SyncBackend[] = [];
    const r = await rig({ factories: cloud(backends) });
    expect(await r.controller.connectYandexDisk('   ')).toBe(false);
    expect(await r.controller.connectYandexDisk(' y0_token ')).toBe(true);
    expect(await r.host.credentials.get('sync.yandexToken')).toBe(' y0_token ');
    expect(r.host.prefs.values.has('sync.yandexToken')).toBe(false);
    await r.controller.attachBackend(null);
    r.host.prefs.values.set('sync.backend', 'yandex');
    await r.sync.resumeCloud();
    expect(r.controller.getState().backendId).toBe('yandex');
    expect(backends).toHaveLength(2);
  });
});

describe('a folder or WebDAV target after a restart', () => {
  const FOLDER_AGAIN = 'Папку для копии нужно выбрать снова: после перезапуска программа её не помнит. До тех пор заметки не синхронизируются';
  const PASSWORD_AGAIN = 'Пароль WebDAV нужно ввести снова: после перезапуска программа его не хранит. До тех пор заметки не синхронизируются';

  it.each([
    ['the folder copy', { 'sync.backend': 'local' }, FOLDER_AGAIN, { target: 'local', url: '', user: '' }],
    [
      'a WebDAV server',
      { 'sync.backend': 'webdav', 'sync.webdav': { url: 'https://dav.example/notes/', user: 'vera' } },
      PASSWORD_AGAIN,
      { target: 'webdav', url: 'https://dav.example/notes/', user: 'vera' },
    ],
  ] as const)('%s waits to be connected again, says so, and "sync now" opens its connect step', async (_name, prefs, text, asked) => {
    const r = await rig({ prefs });
    await r.sync.resumeCloud();
    const state = r.controller.getState();
    expect(state).toMatchObject({ backendId: null, backendChoice: prefs['sync.backend'] });
    // The indicator and the page say it, whatever the last run's record says.
    expect(syncStatusOf(state)).toBe('error');
    expect(pageStatusOf(state, 'normal', stringsFor('ru'))).toEqual({ text: 'Нужно подключить снова', dot: 'error' });

    r.toasts.length = 0;
    await r.controller.syncNow({});
    expect(r.toasts).toEqual([]);
    await r.controller.syncNow({ byHand: true });
    expect(r.toasts).toEqual([expect.objectContaining({ message: text, actionLabel: 'Подключить' })]);
    await r.toasts[0].onAction!();
    expect(r.controller.getState()).toMatchObject({ route: { name: 'settings', section: 'sync' }, syncConnect: asked });
    r.controller.syncConnectOpened();
    expect(r.controller.getState().syncConnect).toBeNull();
    // The password is never among what is kept.
    expect(JSON.stringify([...r.host.prefs.values])).not.toMatch(/password/i);
  });

  it('a page loaded again while the host still holds the copy folder attaches it again, quietly', async () => {
    const copy = memoryVault(new Clock(), { 'from-copy.md': 'there' });
    const r = await rig({ prefs: { 'sync.backend': 'local' }, heldCopy: copy });
    const state = r.controller.getState();
    expect(state).toMatchObject({ backendId: 'local', backendChoice: 'local' });
    expect(pageStatusOf(state, 'normal', stringsFor('ru')).text).not.toBe('Нужно подключить снова');
    expect(syncStatusOf(state)).toBe('synced');
    // The copy is the same target as before the page went: no first-run summary, and the run went through.
    expect(r.messages()).toEqual([]);
    expect(await r.storage.read('from-copy.md')).not.toBeNull();
    expect(await copy.read('a.md')).not.toBeNull();

    // A host that holds none (a new run of the program) leaves the copy waiting, as before.
    const again = await rig({ prefs: { 'sync.backend': 'local' }, heldCopy: null });
    expect(again.controller.getState()).toMatchObject({ backendId: null, backendChoice: 'local' });
  });

  it('an attached target, or one never chosen, waits for nothing', async () => {
    const r = await rig({ prefs: { 'sync.backend': 'local' } });
    await r.sync.resumeCloud();
    await r.controller.attachBackend(new CountingBackend({ id: 'local', origin: '/media/copy' }));
    expect(syncStatusOf(r.controller.getState())).toBe('synced');
    await r.controller.switchBackend(null);
    r.toasts.length = 0;
    await r.controller.syncNow({ byHand: true });
    expect(r.messages()).toEqual([NO_BACKEND_TEXT]);
  });
});

describe('the library after a run', () => {
  it('a quiet run lists nothing again; a run that took or sent something refreshes the lists', async () => {
    const r = await rig({ files: { 'a.md': 'a' } });
    const backend = new CountingBackend();
    await r.controller.attachBackend(backend);
    const store = r.controller.vault!;
    const listings = vi.spyOn(store, 'folders');

    await r.controller.syncNow({ byHand: true });
    expect(listings).not.toHaveBeenCalled();
    expect(r.controller.getState().sync).toMatchObject({ state: 'synced', pending: 0, noteCount: 1 });

    await backend.put('b.md', new TextEncoder().encode('b from elsewhere'));
    await r.controller.syncNow({ byHand: true });
    expect(listings).toHaveBeenCalled();
    expect(r.controller.getState().notes.map((note) => note.path).sort()).toEqual(['a.md', 'b.md']);
  });
});
