/**
 * How the controller boots, opens and reopens the vault, follows a change of the signed-in owner,
 * keeps the state's lists in step with the note store, and shuts down.
 */
import { resolveLocale } from '../i18n';
import { NoteStore, VersionStore, isSystemFolder } from '../notes';
import { LIST_ROUTE, prefKeys, type MirroredSettings } from '../state';
import { ChangeQueue } from '../sync';
import type { NoteRecord } from '../model';
import { MemoryVaultStorage, ancestorPaths, isNotePath, normalizeVaultPath, type VaultStorage } from '../vault';
import { readBootPrefs } from './boot-prefs';
import { VAULT_TICK_MS, vaultRetryDelaysMs } from './constants';
import type { AppController } from './controller';
import { GuardedStorage } from './guarded-storage';
import { purgeExpiredTrash } from './trash-expiry';
import { refreshVaultLocation } from './vault-location';
import { recordListChanges } from '../notes/list-changes';
import { kept, recountedFolders, sameFolders, sameRecord, sameTags, sameTrash, steppedNotes, type ListedNotes } from './state-lists';
import { TagCounts } from './tag-counts';

const LOCAL_OWNER = 'local';

/** Listeners and bookkeeping of the lifecycle that the state does not show. */
export interface Wiring {
  storeOff: (() => void) | null;
  authOff: (() => void) | null;
  gateOff: (() => void) | null;
  refreshing: Promise<void> | null;
  refreshAgain: Promise<void> | null;
  renaming: boolean;
  /** Path → reason of the last automatic rename that failed there and was told (told once). */
  renameFailures: Map<string, string>;
  /** Counts the stores installed: a vault retry stops once another vault was opened after it began. */
  opens: number;
  /** The tag counts of the last lists copied into the state. */
  tagCounts: TagCounts;
  /**
   * The paths the store reported changed since the last refresh began; null when the next refresh
   * takes every list from the store again (a refresh asked for without saying what changed).
   */
  changed: Set<string> | null;
  /** The store and the notes list the last refresh copied into the state. */
  listed: (ListedNotes & { store: NoteStore }) | null;
  /** Whose changes wait for a catch-up instead of a refresh each (see `holdRefreshes`). */
  holds: Set<RefreshHold>;
  /** The catch-up due for changes held since the last refresh began. */
  heldTimer: ReturnType<typeof setTimeout> | null;
}

interface RefreshHold {
  owns: (path: string) => boolean;
  everyMs: number;
}


export function emptyWiring(): Wiring {
  return {
    storeOff: null,
    authOff: null,
    gateOff: null,
    refreshing: null,
    refreshAgain: null,
    renaming: false,
    renameFailures: new Map(),
    opens: 0,
    tagCounts: new TagCounts(),
    changed: null,
    listed: null,
    holds: new Set(),
    heldTimer: null,
  };
}

export function owner(c: AppController): string {
  const email = c.getState().account?.email.trim().toLowerCase() ?? '';
  return email === '' ? LOCAL_OWNER : email;
}

// ---- boot ----

/** The single boot run: calls while one runs share it; once it settled a further call boots again. */
export function boot(c: AppController): Promise<void> {
  if (c.bootRun !== null) return c.bootRun;
  const run = c.serialize(() => bootOnce(c)).finally(() => {
    if (c.bootRun === run) c.bootRun = null;
  });
  c.bootRun = run;
  return run;
}

async function bootOnce(c: AppController): Promise<void> {
  // Vault switches (also those a screen starts through the host) first wait for the controller's writes.
  c.wiring.gateOff ??= c.gate.onBeforeSwitch(() => prepareSwitch(c));
  try {
    const { values, failed } = await readBootPrefs(c.host.prefs);
    Object.assign(c.settings, {
      autoLockMinutes: values.autoLock,
      encryptNewNotes: values.encryptNewNotes,
      attachmentPlacement: values.attachmentPlacement,
      attachmentNaming: values.attachmentNaming,
      searchMode: values.searchMode,
      attachmentFolder: values.attachmentFolder,
      attachmentDownscale: values.attachmentDownscale,
      attachmentFoldersShown: values.attachmentFoldersShown,
      subfolderNotes: values.subfolderNotes,
      shareMarkdown: values.shareMarkdown,
    } satisfies MirroredSettings);
    c.patch({ locale: resolveLocale(values.locale) });
    try {
      await c.seams.encryption?.restoreGuard(values.unlockGuard);
    } catch {
      // The guard starts empty.
    }
    c.patch({ sortByFolder: values.sort, recentQueries: values.recent, lastOpened: values.lastOpened, account: values.account });
    if (failed) c.toast({ message: c.strings.errors.prefsUnreadable });

    const account = c.seams.account;
    if (account) {
      try {
        await account.restoreSession();
      } catch {
        // Signed out.
      }
      c.wiring.authOff?.();
      c.wiring.authOff = account.listenAuthCallbacks();
    }
    c.openedFor = owner(c);

    const storage = await c.host.restoreVault(c.openedFor).catch(() => null);
    await refreshVaultLocation(c);
    if (storage === null) {
      if (values.onboarded) {
        const folderUnavailable = c.strings.errors.folderUnavailable;
        c.patch({ booting: false, route: LIST_ROUTE });
        c.reportError(folderUnavailable);
        c.toast({
          message: folderUnavailable,
          actionLabel: c.strings.onboarding.step2.pickFolder,
          onAction: () => c.navigate({ name: 'settings', section: 'sync' }),
        });
        scheduleVaultRetry(c, 0);
      } else {
        c.patch({ booting: false, route: { name: 'onboarding', step: 1 } });
      }
      return;
    }
    await openVault(c, storage);
  } finally {
    // Whatever failed above, the page must not stay on its loading state.
    if (c.getState().booting) c.patch({ booting: false });
  }
}

// ---- opening a vault ----

export function openVault(c: AppController, storage: VaultStorage): Promise<'ok' | 'unreadable'> {
  return openVaultWith(c, storage);
}

export interface OpenOptions {
  /** The list is shown afterwards (default); an owner switch places the route itself. */
  placeRoute?: boolean;
  /** "onboarded" is stored (default); a vault in memory leaves it, its notes go with the program. */
  onboards?: boolean;
}

/** Opens the store over the storage and installs it. */
export async function openVaultWith(
  c: AppController,
  storage: VaultStorage,
  { placeRoute = true, onboards = true }: OpenOptions = {},
): Promise<'ok' | 'unreadable'> {
  c.patch({ booting: true });
  const guarded = storage instanceof GuardedStorage ? storage : new GuardedStorage(storage, c.gate);
  let store: NoteStore;
  // The change queue is its own file: it is read while the store opens, not after.
  const changes = new ChangeQueue(guarded, c.now);
  const changesLoaded = changes.load().catch(() => {
    // An unreadable queue file starts empty; the next change replaces it.
  });
  try {
    store = await NoteStore.open(guarded, { locale: c.getState().locale, now: c.now, snapshotInBackground: true, ...c.options.store });
    store.index.setMode(c.settings.searchMode);
  } catch (error) {
    c.patch({ booting: false });
    console.error('[pernoka] vault open failed', error);
    c.patch({ vaultError: error instanceof Error ? error.message : String(error) });
    return 'unreadable';
  }
  stopVaultTimers(c);
  // The vault opened now is the one to keep: a retry of an earlier opening must not reopen it.
  cancelVaultRetry(c);
  c.wiring.opens++;
  c.wiring.renameFailures.clear();
  const previous = c.vault;
  c.vault = store;
  c.versions = new VersionStore(guarded, c.now);
  await changesLoaded;
  c.changes = changes;
  c.seams.sync?.rebindEngine();
  void c.seams.feedback?.vaultOpened(store.storage);
  c.wiring.storeOff?.();
  c.wiring.storeOff = store.onChange((paths) => void refreshChanged(c, paths).catch(() => undefined));
  c.renameTimer = setInterval(() => void tickRenames(c), VAULT_TICK_MS);
  const encryption = c.seams.encryption;
  if (encryption) c.lockTimer = setInterval(() => encryption.lockWatchTick(), VAULT_TICK_MS);
  try {
    await refresh(c);
  } catch {
    // The lists follow with the next change.
  }
  void purgeExpiredTrash(c);
  c.patch(placeRoute ? { booting: false, route: LIST_ROUTE } : { booting: false });
  if (store.unreadable) {
    c.reportError(c.strings.errors.folderUnavailable);
    scheduleVaultRetry(c, 0);
    c.rememberErrorCode('FOLDER_UNAVAILABLE');
    void c.seams.feedback?.offer('error', { errorCode: 'FOLDER_UNAVAILABLE', lastAction: 'open' });
  }
  if (onboards) {
    try {
      await c.host.prefs.set(prefKeys.onboarded, true);
    } catch {
      // Asked again at the next start.
    }
  }
  try {
    await c.seams.sync?.resumeCloud();
  } catch {
    // The vault works without its backend.
  }
  c.patch({ vaultError: store.unreadable ? (store.accessError ?? 'unknown') : null });
  // The vault left behind keeps its index: its snapshot is written (a root the host no longer holds refuses it).
  if (previous !== null && previous !== store) void previous.close().catch(() => undefined);
  return store.unreadable ? 'unreadable' : 'ok';
}

export function openMemoryVault(c: AppController, files?: Record<string, string | Uint8Array>): Promise<'ok' | 'unreadable'> {
  // The next start finds no folder and shows onboarding again, rather than a folder gone missing.
  return openVaultWith(c, new MemoryVaultStorage({ now: c.now, files }), { onboards: false });
}

function tickRenames(c: AppController): Promise<void> {
  if (c.wiring.renaming) return Promise.resolve();
  c.wiring.renaming = true;
  return c
    .flushRenamesNow()
    .catch(() => undefined)
    .finally(() => {
      c.wiring.renaming = false;
    });
}

function stopVaultTimers(c: AppController): void {
  if (c.renameTimer !== null) clearInterval(c.renameTimer);
  if (c.lockTimer !== null) clearInterval(c.lockTimer);
  c.renameTimer = null;
  c.lockTimer = null;
  // Whoever opens a vault or leaves one takes every list again (or has none left to show).
  cancelCatchUp(c);
}

// ---- keeping the state in step ----

/** Copies the store's lists into the state. Calls during a refresh share one more run after it. */
export function refresh(c: AppController): Promise<void> {
  c.wiring.changed = null;
  return refreshRun(c);
}

/**
 * The refresh for the store's own report of the paths it changed: where those are a note or two (a
 * save, a pin, a move), only their records are taken again.
 */
function refreshChanged(c: AppController, paths: readonly string[]): Promise<void> {
  const w = c.wiring;
  const changed = w.changed;
  if (changed !== null) for (const path of paths) changed.add(normalizeVaultPath(path));
  const hold = holdOf(w, paths);
  if (hold === null) return refreshRun(c);
  w.heldTimer ??= setTimeout(() => {
    w.heldTimer = null;
    void refreshRun(c).catch(() => undefined);
  }, hold.everyMs);
  return Promise.resolve();
}

/** The hold that owns every one of the paths, or null (no hold, or a change of anyone else's). */
function holdOf(w: Wiring, paths: readonly string[]): RefreshHold | null {
  if (paths.length === 0) return null;
  for (const hold of w.holds) if (paths.every((path) => hold.owns(path))) return hold;
  return null;
}

function cancelCatchUp(c: AppController): void {
  if (c.wiring.heldTimer !== null) clearTimeout(c.wiring.heldTimer);
  c.wiring.heldTimer = null;
}

/**
 * Holds the refreshes of the store's reports of changes at the paths `owns` answers true for when
 * they come (the paths an import is writing: it reports each of a thousand notes): such changes
 * reach the lists with the next refresh for any other reason, or at most `everyMs` later, as one
 * catch-up. Any other change (a save in the editor meanwhile, a pin of a note the import wrote)
 * refreshes at once, and takes the held ones with it. Answers the release, which takes every list
 * from the store again.
 */
export function holdRefreshes(c: AppController, owns: (path: string) => boolean, everyMs: number): () => Promise<void> {
  const w = c.wiring;
  const hold: RefreshHold = { owns, everyMs };
  w.holds.add(hold);
  return () => {
    w.holds.delete(hold);
    if (w.holds.size === 0) cancelCatchUp(c);
    return refresh(c);
  };
}

function refreshRun(c: AppController): Promise<void> {
  const w = c.wiring;
  if (w.refreshing === null) {
    const run = refreshNow(c).finally(() => {
      if (w.refreshing === run) w.refreshing = null;
    });
    w.refreshing = run;
    return run;
  }
  w.refreshAgain ??= w.refreshing
    .catch(() => undefined)
    .then(() => {
      w.refreshAgain = null;
      return refreshRun(c);
    });
  return w.refreshAgain;
}

async function refreshNow(c: AppController): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  const w = c.wiring;
  const changed = w.changed;
  // Changes reported from here on are the next refresh's; those held until now are this one's.
  w.changed = new Set();
  cancelCatchUp(c);
  if (changed !== null && refreshStepped(c, store, changed)) return;
  w.listed = null;
  // The notes are listed once for the state and the folder counts. A change while the folders are
  // found emits, and the refresh that follows this one takes it.
  const notes = store.notes();
  const folders = await store.folders(notes);
  if (c.vault !== store) return;
  const state = c.getState();
  c.patch({
    notes,
    folders: kept(state.folders, folders, sameFolders),
    ...derivedLists(c, store, notes),
  });
  w.listed = { store, notes, byPath: null };
  await followFolderFiles(c);
}

/** The tags, the trash and the sync figures of the notes list the state is given. */
function derivedLists(c: AppController, store: NoteStore, notes: readonly NoteRecord[]) {
  const state = c.getState();
  const base = c.seams.sync?.status() ?? state.sync;
  return {
    tags: kept(state.tags, c.wiring.tagCounts.of(notes, () => store.index.tagFrequencies()), sameTags),
    trash: kept(state.trash, store.listTrash(), sameTrash),
    sync: kept(state.sync, { ...base, noteCount: notes.length, pending: c.pendingCount() }, sameRecord),
  };
}

async function followFolderFiles(c: AppController): Promise<void> {
  const folder = c.getState().folder;
  if (folder !== null && isSystemFolder(folder)) await loadFolderFiles(c, folder);
}

/**
 * A refresh after the store changed a note or two: their records taken out of the state's list and
 * the index's new ones put at the end, the folder and tag counts moved by the difference; the 10,000
 * other records are not listed, counted or compared again. False where that is not enough (folders,
 * many notes, a list the state no longer holds): the caller then takes every list from the store.
 */
function refreshStepped(c: AppController, store: NoteStore, changed: ReadonlySet<string>): boolean {
  const listed = c.wiring.listed;
  const state = c.getState();
  if (listed === null || listed.store !== store || state.notes !== listed.notes) return false;
  const step = steppedNotes(listed, changed, (path) => store.metaOf(path), store.index.size, isNotePath);
  if (step === null) return false;
  const folders = recountedFolders(state.folders, step.removed, step.added);
  if (folders === null) return false;
  // Every reader of the two lists (the folder and tag counts, the list's rows, the library's counts)
  // is told what changed instead of walking them.
  recordListChanges(listed.notes, step.notes, { removed: step.removed, added: step.added });
  c.patch({ notes: step.notes, folders, ...derivedLists(c, store, step.notes) });
  c.wiring.listed = { store, ...step.listed };
  void followFolderFiles(c);
  return true;
}

/** Run when the window comes back: picks up notes added, changed, removed or renamed by other programs. */
export async function rescanVault(c: AppController): Promise<boolean> {
  const store = c.vault;
  if (store === null) return false;
  if (store.unreadable) return retryVault(c);
  // Only notes whose time changed are read again, and notes gone from the disk leave the list.
  let changed: boolean;
  try {
    changed = await c.writes.track(() => store.rescan());
  } catch {
    return false;
  }
  if (!changed || c.vault !== store) return false;
  await refresh(c);
  return true;
}

/**
 * The rebuild asked for in the settings: the vault rescan (an unreadable folder is tried again, what
 * the storage remembers of the disk is dropped), then the index made again from every note file as
 * it is on disk now, so a note changed under the same path and time is read again too. Answers
 * whether the index was rebuilt.
 */
export async function rebuildVault(c: AppController): Promise<boolean> {
  const before = c.vault;
  if (before === null) return false;
  if (before.unreadable) {
    await retryVault(c);
    if (c.vault?.unreadable !== false) return false;
  } else {
    await rescanVault(c);
  }
  const store = c.vault;
  if (store === null) return false;
  await c.writes.track(() => store.rebuild());
  if (c.vault !== store) return false;
  await refresh(c);
  return true;
}

// ---- retries of an unreadable vault ----

export function retryVault(c: AppController): Promise<boolean> {
  return c.serialize(() => retryVaultNow(c));
}

async function retryVaultNow(c: AppController): Promise<boolean> {
  let ok: boolean;
  const opens = c.wiring.opens;
  const store = c.vault;
  if (store === null) {
    const storage = await c.host.restoreVault(c.openedFor ?? owner(c)).catch(() => null);
    // A vault the user opened meanwhile stays.
    if (c.wiring.opens !== opens) return c.vault !== null;
    ok = storage !== null && (await openVault(c, storage)) === 'ok';
  } else {
    try {
      await c.writes.track(() => store.open());
    } catch {
      // Still unreadable, as the store says.
    }
    if (c.vault !== store) return c.vault !== null;
    ok = !store.unreadable;
    if (ok) await refresh(c);
  }
  if (ok && c.getState().syncError === c.strings.errors.folderUnavailable) c.clearError();
  return ok;
}

export function scheduleVaultRetry(c: AppController, attempt = 0): void {
  cancelVaultRetry(c);
  const delay = vaultRetryDelaysMs[attempt];
  if (delay === undefined) return;
  const opens = c.wiring.opens;
  // Each opening of a vault ends the retries begun before it (one that fails starts its own).
  const stale = () => c.wiring.opens !== opens;
  const timer = setTimeout(() => {
    if (c.vaultRetryTimer === timer) c.vaultRetryTimer = null;
    if (stale()) return;
    retryVault(c).then(
      (ok) => {
        if (!ok && !stale()) scheduleVaultRetry(c, attempt + 1);
      },
      () => {
        if (!stale()) scheduleVaultRetry(c, attempt + 1);
      },
    );
  }, delay);
  c.vaultRetryTimer = timer;
}

function cancelVaultRetry(c: AppController): void {
  if (c.vaultRetryTimer !== null) clearTimeout(c.vaultRetryTimer);
  c.vaultRetryTimer = null;
}

// ---- leaving a vault ----

/** Flushes the open editor and waits until no write the controller started is running. */
export async function settleWrites(c: AppController): Promise<void> {
  try {
    await c.options.flushEditor?.();
  } catch {
    // The editor reports its own failures.
  }
  await c.writes.settled();
}

/** Before the host opens another root: the pending saves are written, the index snapshot too. */
async function prepareSwitch(c: AppController): Promise<void> {
  await settleWrites(c);
  await c.vault?.close().catch(() => undefined);
}

/** Leaves the open vault: its writes finished, its snapshot written, its timers stopped. */
async function leaveVault(c: AppController): Promise<void> {
  await prepareSwitch(c);
  stopVaultTimers(c);
  c.wiring.storeOff?.();
  c.wiring.storeOff = null;
  c.vault = null;
  c.versions = null;
  c.changes = null;
}

// ---- owners ----

export function switchOwner(c: AppController): Promise<boolean> {
  return c.serialize(() => switchOwnerNow(c));
}

async function switchOwnerNow(c: AppController): Promise<boolean> {
  const next = owner(c);
  if (next === c.openedFor) return c.vault !== null;
  const remembered = c.getState().route;
  // The open editor's typing is written first, as on the hide road: an encrypted note's save needs
  // the keys the lock drops, and the last sync run takes the plain notes' changes along.
  await settleWrites(c);
  try {
    await c.seams.sync?.leaveOwner();
  } catch {
    // The next owner's vault opens anyway.
  }
  lockAll(c);
  await leaveVault(c);
  c.patch({ notes: [], folders: [], unlocked: {} });
  const storage = await c.host.restoreVault(next).catch(() => null);
  c.openedFor = next;
  await refreshVaultLocation(c);
  const untouched = () => c.getState().route === remembered;
  if (storage === null) {
    c.patch(untouched() ? { booting: false, route: { name: 'onboarding', step: 2 } } : { booting: false });
    return false;
  }
  const result = await openVaultWith(c, storage, { placeRoute: false });
  await refresh(c).catch(() => undefined);
  c.patch(untouched() ? { booting: false, route: LIST_ROUTE } : { booting: false });
  return result === 'ok';
}

export function lockAll(c: AppController): void {
  if (c.seams.encryption) c.seams.encryption.lockAll();
  else if (Object.keys(c.getState().unlocked).length > 0) c.patch({ unlocked: {} });
}

export function dispose(c: AppController): void {
  stopVaultTimers(c);
  cancelVaultRetry(c);
  c.seams.sync?.dispose();
  c.seams.feedback?.dispose();
  c.wiring.authOff?.();
  c.wiring.authOff = null;
  c.wiring.gateOff?.();
  c.wiring.gateOff = null;
}

// ---- the folder filter (what refresh and the system back action need of it) ----

export function openFolder(c: AppController, path: string | null): void {
  c.patch({ folder: path, tag: null, scope: 'all', folderFiles: [] });
  if (path !== null && path !== '') expandAncestors(c, path);
  c.navigate(path === null || path === '' ? LIST_ROUTE : { name: 'list', folder: path });
  if (path !== null && isSystemFolder(path)) void loadFolderFiles(c, path);
}

export function expandAncestors(c: AppController, path: string): void {
  const expanded = c.getState().expandedFolders;
  const added = ancestorPaths(path).filter((folder) => !expanded.includes(folder));
  if (added.length > 0) c.patch({ expandedFolders: [...expanded, ...added] });
}

export async function loadFolderFiles(c: AppController, folder: string): Promise<void> {
  const store = c.vault;
  if (store === null) return;
  const files = await store.attachmentsIn(folder).catch(() => []);
  if (c.getState().folder === folder) c.patch({ folderFiles: files });
}
