/**
 * The sync slice of the controller: the attached backend, the engine over the open vault and that
 * backend, the 5 s timer after the last queued change, runs on demand, on focus and on coming online,
 * the runs that pull while nothing changed here (pull-schedule.ts), and the restoring of the chosen
 * target at every vault opening. The indicator's state (`sync`,
 * `syncError`) is written here after every run.
 *
 * The stored choice "sync.backend" holds the backend's id, or "none" for a user who chose to keep the
 * notes on this device only. An absent value (or the null of earlier runs) means the user never
 * chose: nothing is attached without asking, also for a signed-in user.
 */
import type { AppHost } from '../boot/host-types';
import type { ErrorTexts, UiStrings } from '../i18n';
import type { NoteStore } from '../notes';
import { prefKeys, type AppState, type BackendId, type FeedbackPrompt, type Route, type SyncStatusRecord } from '../state';
import { LocalFolderBackend, SyncEngine, type ChangeQueue, type SyncBackend, type SyncResult, type WriteTurn } from '../sync';
import { PullSchedule } from '../sync/pull-schedule';
import { DEFAULT_DEVICE_NAME } from '../sync/note-doc';
import { ensureDeviceName } from '../sync/device-name';
import type { SyncLink, SyncNowOptions } from './seams';
import { keptWebDavOf, reconnectTarget, type ReconnectTarget } from './sync-reconnect';

/** A run starts this long after the last queued change. */
export const SYNC_DEBOUNCE_MS = 5_000;
/** A run this long or longer offers the slow-operation feedback prompt. */
export const SLOW_SYNC_MS = 10_000;
/** The stored choice of "Только на этом устройстве". */
export const NO_BACKEND = 'none';

const SYNC_SETTINGS: Route = { name: 'settings', section: 'sync' };
const BACKEND_IDS: readonly BackendId[] = ['local', 'webdav', 'yandex', 'pernoka'];

/** The stored choice as read: a backend id, "none" (chosen explicitly) or null (never chosen). */
export type StoredChoice = BackendId | typeof NO_BACKEND | null;

/** Reads the stored value; "tovlas" is the maker's cloud under its earlier id. */
export function storedChoiceOf(value: unknown): StoredChoice {
  if (value === 'tovlas') return 'pernoka';
  if (value === NO_BACKEND) return NO_BACKEND;
  return typeof value === 'string' && (BACKEND_IDS as readonly string[]).includes(value) ? (value as BackendId) : null;
}

/** What the slice needs of the controller. */
export interface SyncContext {
  getState(): AppState;
  patch(partial: Partial<AppState>): void;
  strings(): UiStrings;
  errorTexts(): ErrorTexts;
  host: AppHost;
  vault(): NoteStore | null;
  changes(): ChangeQueue | null;
  toast(toast: { message: string; actionLabel?: string; onAction?: () => unknown }): void;
  persistPref(key: string, value: unknown): void;
  refresh(): Promise<void>;
  track(name: string, properties: Record<string, unknown>): void;
  offer(entry: FeedbackPrompt['entry'], context: Record<string, unknown>): Promise<boolean>;
  rememberErrorCode(code: string): void;
  hasSession(): boolean;
  beginSignIn(returnRoute: Route): void;
  navigate(route: Route): void;
  /** The turn of a local write of a note: the controller's per-note write queue. */
  writeTurn?: WriteTurn;
  now(): number;
  /** Whether the window is shown; taken as shown where nobody says. */
  visible?(): boolean;
}

/** The backends the slice builds itself; absent ones cannot be connected. */
export interface SyncBackendFactories {
  /** The maker's cloud over the account's session. */
  cloud?: (options: { cloudBaseUrl: string; locale: string }) => SyncBackend;
  /** Yandex Disk with the user's token. */
  yandex?: (options: { token: string; locale: string }) => SyncBackend;
}

export class SyncOps implements SyncLink {
  private backend: SyncBackend | null = null;
  private engine: SyncEngine | null = null;
  private engineFor: unknown = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private deviceName = DEFAULT_DEVICE_NAME;
  private named: Promise<void> | null = null;
  /** The failure of the last run, while it is the one the indicator shows. */
  private failed: string | null = null;
  private readonly pulls = new PullSchedule({
    now: () => this.ctx.now(),
    visible: () => this.ctx.visible?.() ?? true,
    ready: () => this.engine !== null && this.ctx.getState().online,
    run: () => void this.syncNow({}).catch(() => undefined),
  });

  constructor(
    private readonly ctx: SyncContext,
    private readonly factories: SyncBackendFactories = {},
    private readonly os = 'linux',
  ) {}

  /** Once, before the first engine: every device its own name (the shared default would make all devices one CRDT client). */
  private nameDevice(): Promise<void> {
    this.named ??= ensureDeviceName(this.ctx.host.prefs, this.os)
      .then((name) => {
        this.deviceName = name;
      })
      .catch(() => undefined);
    return this.named;
  }

  // ---- the engine ----

  private buildEngine(): void {
    const vault = this.ctx.vault();
    if (this.backend === null || vault === null) {
      this.engine = null;
      this.engineFor = null;
      this.pulls.stop();
      return;
    }
    this.pulls.arm();
    this.engine = new SyncEngine(vault, this.backend, {
      isOnline: () => this.ctx.getState().online,
      queue: this.ctx.changes() ?? undefined,
      locale: this.ctx.getState().locale,
      deviceName: this.deviceName,
      now: () => this.ctx.now(),
      writeTurn: this.ctx.writeTurn,
    });
    this.engineFor = vault.storage;
  }

  rebindEngine(): void {
    const vault = this.ctx.vault();
    if (this.backend === null || vault === null) {
      this.engine = null;
      this.engineFor = null;
      this.pulls.stop();
      return;
    }
    if (this.engine !== null && this.engineFor === vault.storage && this.engine.queue === this.ctx.changes()) return;
    this.buildEngine();
  }

  /**
   * The engine's view for the library refresh. After a failed run it stays "error" with the run's
   * text for as long as that text is the indicator's error: a refresh reading "synced" from the queue
   * alone would report the failure as success.
   */
  status(): SyncStatusRecord | null {
    const status = this.engine?.status() ?? null;
    if (status === null || this.failed === null) return status;
    if (this.ctx.getState().syncError !== this.failed) {
      this.failed = null;
      return status;
    }
    return { ...status, state: 'error', error: this.failed };
  }

  hasEngine(): boolean {
    return this.engine !== null;
  }

  // ---- attaching ----

  attachBackend(backend: SyncBackend | null): Promise<void> {
    return this.attach(backend, true);
  }

  /** `announce`: a change of target gets the summary of its first run. */
  private async attach(backend: SyncBackend | null, announce: boolean): Promise<void> {
    if (backend !== null) await this.nameDevice();
    const id = (backend?.id ?? null) as BackendId | null;
    const changed = announce && id !== this.ctx.getState().backendId;
    this.backend = backend;
    this.buildEngine();
    this.failed = null;
    this.ctx.patch({ backendId: id, backendChoice: id, cloudNeedsSignIn: false, cloudSyncDisabled: false });
    this.ctx.persistPref(prefKeys.backend, id ?? NO_BACKEND);
    if (this.engine !== null) await this.syncNow({ announce: changed });
  }

  /** Pending changes reach the old target first (its failure ignored), then the new one is attached. */
  async switchBackend(backend: SyncBackend | null): Promise<void> {
    if (this.engine !== null) await this.syncNow({}).catch(() => undefined);
    await this.attachBackend(backend);
  }

  async connectCloud(): Promise<boolean> {
    const make = this.factories.cloud;
    if (!this.ctx.hasSession() || make === undefined) return false;
    await this.attachBackend(make({ cloudBaseUrl: this.ctx.host.cloudBaseUrl, locale: this.ctx.getState().locale }));
    this.ctx.patch({ cloudSyncDisabled: false });
    return true;
  }

  /** The token is stored (in the protected storage) as entered; a blank one connects nothing. */
  async connectYandexDisk(token: string): Promise<boolean> {
    const make = this.factories.yandex;
    if (token.trim() === '' || make === undefined) return false;
    await this.ctx.host.credentials.set('sync.yandexToken', token);
    await this.attachBackend(make({ token, locale: this.ctx.getState().locale }));
    return true;
  }

  async resumeCloud(): Promise<void> {
    const raw = await this.ctx.host.prefs.get(prefKeys.backend, null);
    const choice = storedChoiceOf(raw);
    if (raw === 'tovlas') this.ctx.persistPref(prefKeys.backend, 'pernoka');
    this.ctx.patch({ backendChoice: choice === NO_BACKEND ? null : choice });
    switch (choice) {
      case 'yandex': {
        const token = await this.ctx.host.credentials.get('sync.yandexToken').catch(() => null);
        if (typeof token === 'string' && token.trim() !== '') await this.connectYandexDisk(token);
        return;
      }
      case 'local':
        await this.reattachFolder();
        return;
      case 'pernoka':
        if (this.ctx.hasSession()) await this.connectCloud();
        else this.askSignIn();
        return;
      case null:
        // Never chosen: a signed-in user is asked before the notes go to the cloud.
        if (this.ctx.hasSession() && this.factories.cloud !== undefined) this.askCloud();
        return;
      default:
        // "none", or WebDAV whose password is not kept: nothing is attached.
        return;
    }
  }

  /**
   * The folder copy the host still holds from earlier in its run (the page was loaded again in the
   * same window) is attached again as it was, without a first-run summary. After a restart of the
   * program the host holds none, and the copy waits to be connected again.
   */
  private async reattachFolder(): Promise<void> {
    const platform = this.ctx.host.platform;
    const held = platform.heldSyncFolder;
    if (held === undefined) return;
    const storage = await held.call(platform).catch(() => null);
    if (storage === null || this.ctx.vault() === null) return;
    const title = this.ctx.strings().settings.sync.localFolder;
    await this.attach(new LocalFolderBackend(storage, { title, locale: this.ctx.getState().locale }), false);
  }

  private askSignIn(): void {
    this.ctx.patch({ cloudNeedsSignIn: true });
    this.ctx.toast({
      message: this.ctx.errorTexts().errors.cloudSignInAgain,
      actionLabel: this.ctx.strings().settings.account.signIn,
      onAction: () => this.ctx.beginSignIn(SYNC_SETTINGS),
    });
  }

  /** A folder or WebDAV target not attached since a restart: why nothing runs, and its connect step. */
  private askReconnect(target: ReconnectTarget): void {
    const sync = this.ctx.strings().settings.sync;
    this.ctx.toast({
      message: target === 'local' ? sync.reconnectFolder : sync.reconnectWebdav,
      actionLabel: sync.connect,
      onAction: () => this.openConnect(target),
    });
  }

  /** The sync page opens the target's connect step: the folder picker, or the form with what was kept. */
  async openConnect(target: ReconnectTarget): Promise<void> {
    let kept = null;
    if (target === 'webdav') kept = keptWebDavOf(await this.ctx.host.prefs.get(prefKeys.webdav, null).catch(() => null));
    this.ctx.patch({ syncConnect: { target, url: kept?.url ?? '', user: kept?.user ?? '' } });
    this.ctx.navigate(SYNC_SETTINGS);
  }

  /** The sync page took the connect step it was asked for. */
  connectOpened(): void {
    if (this.ctx.getState().syncConnect !== null) this.ctx.patch({ syncConnect: null });
  }

  private askCloud(): void {
    const sync = this.ctx.strings().settings.sync;
    this.ctx.toast({ message: sync.askCloud, actionLabel: sync.connect, onAction: () => this.connectCloud() });
  }

  async leaveOwner(): Promise<void> {
    if (this.engine !== null) await this.syncNow({}).catch(() => undefined);
    if (this.backend === null) return;
    // The next owner's vault starts unchosen: its user is asked again.
    this.backend = null;
    this.buildEngine();
    this.ctx.patch({ backendId: null });
    this.ctx.persistPref(prefKeys.backend, null);
  }

  // ---- scheduling ----

  changeQueued(): void {
    if (this.engine === null) return;
    this.stopTimer();
    this.timer = setTimeout(() => {
      this.timer = null;
      void this.syncNow({}).catch(() => undefined);
    }, SYNC_DEBOUNCE_MS);
  }

  cameOnline(): void {
    void this.syncNow({}).catch(() => undefined);
  }

  /** The window came back: a run when changes wait, or, with none, to pull after a quiet spell. */
  async resumeSync(): Promise<void> {
    if (this.engine === null) return;
    if ((this.ctx.changes()?.size ?? 0) > 0 || this.pulls.due()) await this.syncNow({});
  }

  /** A note was opened: its text is pulled first when the last run is 30 s old or more. */
  noteOpened(): void {
    if (this.pulls.due()) void this.syncNow({}).catch(() => undefined);
  }

  // ---- running ----

  async syncNow(options: SyncNowOptions): Promise<void> {
    const engine = this.engine;
    const ctx = this.ctx;
    if (engine === null) {
      if (options.byHand !== true) return;
      const waiting = reconnectTarget(ctx.getState());
      if (waiting !== null) this.askReconnect(waiting);
      else if (ctx.getState().cloudNeedsSignIn) this.askSignIn();
      else ctx.toast({ message: ctx.errorTexts().errors.syncNoBackend });
      return;
    }
    if (!ctx.getState().online) {
      ctx.patch({ syncError: null, sync: { ...ctx.getState().sync, state: 'offline' } });
      return;
    }
    ctx.patch({ sync: { ...ctx.getState().sync, state: 'syncing' } });
    const started = ctx.now();
    let result: SyncResult;
    this.pulls.started();
    try {
      result = await engine.sync();
    } catch {
      this.pulls.ended();
      const text = ctx.errorTexts().errors.syncFailed;
      this.failed = text;
      ctx.patch({ syncError: text, sync: { ...ctx.getState().sync, state: 'error', error: text } });
      ctx.rememberErrorCode('SYNC_FAILED');
      void ctx.offer('error', { errorCode: 'SYNC_FAILED', lastAction: 'sync' });
      return;
    }
    this.pulls.ended();
    this.failed = result.error ?? null;
    ctx.patch({ sync: recordOf(result), syncError: result.error ?? null });
    if (result.error === undefined) ctx.track('sync_completed', { pushed: result.pushed, pulled: result.pulled, conflicts: result.conflicts });
    for (const message of result.messages) ctx.toast({ message });
    if (options.announce === true && result.error === undefined) {
      ctx.toast({ message: ctx.strings().settings.sync.firstSyncSummary(result.pushed, result.pulled, result.conflicts) });
    }
    if (changedLists(result)) await ctx.refresh().catch(() => undefined);
    const took = ctx.now() - started;
    if (result.conflicts > 0) void ctx.offer('sync_conflict', { conflict: 'both-kept', lastAction: 'sync' });
    else if (result.error !== undefined) {
      ctx.rememberErrorCode('SYNC_FAILED');
      void ctx.offer('error', { errorCode: 'SYNC_FAILED', lastAction: 'sync' });
    } else if (took >= SLOW_SYNC_MS) void ctx.offer('slow_op', { durationMs: took, lastAction: 'sync' });
  }

  private stopTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  dispose(): void {
    this.stopTimer();
    this.pulls.stop();
  }
}

/**
 * Whether a run may have changed what the library lists: it failed, or it sent, took, merged, kept a
 * copy of or removed anything. A quiet run changed only the sync record, which is patched from its
 * result, so the 10,000 records are not listed and compared again.
 */
function changedLists(result: SyncResult): boolean {
  return result.error !== undefined || result.pushed + result.pulled + result.merged + result.conflicts + (result.removed ?? 0) > 0;
}

function recordOf(result: SyncResult): SyncStatusRecord {
  return { ...result, ignored: result.ignored.length };
}

/** The slice over the controller's own operations. */
export function syncContextOf(c: {
  getState(): AppState;
  patch(partial: Partial<AppState>): void;
  readonly strings: UiStrings;
  readonly errorTexts: ErrorTexts;
  readonly host: AppHost;
  readonly vault: NoteStore | null;
  readonly changes: ChangeQueue | null;
  readonly writes: { run: WriteTurn };
  toast(toast: { message: string; actionLabel?: string; onAction?: () => unknown }): void;
  persistPref(key: string, value: unknown): void;
  refresh(): Promise<void>;
  track(name: string, properties: Record<string, unknown>): void;
  offerFeedback(entry: FeedbackPrompt['entry'], context?: Record<string, unknown>): Promise<boolean>;
  rememberErrorCode(code: string): void;
  hasSession(): boolean;
  beginSignIn(returnRoute?: Route | null): void;
  navigate(route: Route): void;
  readonly now: () => number;
}): SyncContext {
  return {
    getState: () => c.getState(),
    patch: (partial) => c.patch(partial),
    strings: () => c.strings,
    errorTexts: () => c.errorTexts,
    host: c.host,
    vault: () => c.vault,
    changes: () => c.changes,
    toast: (toast) => c.toast(toast),
    persistPref: (key, value) => c.persistPref(key, value),
    refresh: () => c.refresh(),
    track: (name, properties) => c.track(name, properties),
    offer: (entry, context) => c.offerFeedback(entry, context),
    rememberErrorCode: (code) => c.rememberErrorCode(code),
    hasSession: () => c.hasSession(),
    beginSignIn: (route) => c.beginSignIn(route),
    navigate: (route) => c.navigate(route),
    writeTurn: (path, work) => c.writes.run(path, work),
    now: () => c.now(),
    visible: () => typeof document === 'undefined' || document.visibilityState !== 'hidden',
  };
}
