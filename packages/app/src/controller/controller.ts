/**
 * The page's central controller: it owns the application state, replaces it on every change and
 * tells its subscribers at once; every screen reads the state and calls these operations. The
 * operations live by concern in the modules next to this one; this class wires them together.
 */
import type { AppHost, HostVaultFolder } from '../boot/host-types';
import type { VaultGate } from '../boot/vault-gate';
import { errorTextsFor, stringsFor, type ErrorTexts, type Locale, type StorageGroup, type UiStrings } from '../i18n';
import type { NoteRecord } from '../model';
import type { NoteStore, NoteVersion, TrashEntry, UndoRecord, VersionStore } from '../notes';
import {
  initialAppState,
  prefKeys,
  screenStateOf,
  settingDefaults,
  type AccountInfo,
  type AppState,
  type AttachmentNamingPref,
  type AttachmentPlacement,
  type DebugState,
  type FeedbackPrompt,
  type LibraryScope,
  type MirroredSettings,
  type SearchModePref,
  type SortMode,
  type Route,
  type ScreenName,
  type ScreenState,
  type VaultLocation,
} from '../state';
import type { ChangeQueue, SyncBackend } from '../sync';
import * as navigation from './navigation';
import * as changes from './change-scheduling';
import * as library from './note-library';
import * as notes from './note-ops';
import * as transfer from './note-transfer';
import * as lifecycle from './vault-lifecycle';
import * as location from './vault-location';
import { NoteWrites } from './note-writes';
import { pathKey, type CropRect, type FolderDeleteMode, type ImageCodec, type StoredAttachment } from '../notes';
import type { ControllerSeams, ExportFormat, SyncNowOptions } from './seams';
import type { VaultStorage } from '../vault';
import type { ImportRunner } from '../import';
import type {
  BiometricUnlockResult,
  BiometricsSwitchResult,
  NoteUnlockAnswer,
  PasswordChangeResult,
  PasswordCheck,
  RemovalAnswer,
  VaultLockState,
} from '../crypto';
import type { AccountLink, EncryptedNotes, FeedbackLink, FeedbackResult } from './seams';
import type { FeedbackConsent, FeedbackDiagnostics, FeedbackEntry, FeedbackReport, FeedbackSubmission } from '../feedback';
import type { AccountClient, LoginMethods } from '../account';
import type { AuthCallback } from '../boot/host-types';
import * as attachments from './attachment-ops';
import * as folders from './folder-ops';
import { SearchOps } from './search-ops';
import * as settings from './settings-ops';
import * as tags from './tag-ops';

/** A short message with an optional action, as the controller hands it to the toast provider. */
export interface AppToast {
  message: string;
  actionLabel?: string;
  onAction?: () => unknown;
  duration?: number;
}

export type ToastSink = (toast: AppToast) => void;

export interface ControllerOptions {
  /** The clock; the current time by default. */
  now?: () => number;
  /** Writes the open editor's pending edits at once (the active editor's save). */
  flushEditor?: () => unknown;
  /** The parts that plug into the controller, made once it exists. */
  seams?: (controller: AppController) => ControllerSeams;
  /** Note store timings (tests shorten them). */
  store?: { renameDelayMs?: number; persistDelayMs?: number };
  /** Decoding and drawing of images for cropping and downscaling; the web view's own by default. */
  imageCodec?: ImageCodec | null;
}

const nothing: ToastSink = () => undefined;

export class AppController {
  readonly host: AppHost;
  private toastSink: ToastSink;
  private state: AppState;
  private readonly listeners = new Set<() => void>();
  private stringsCache: { locale: Locale; strings: UiStrings } | null = null;
  readonly now: () => number;
  readonly options: ControllerOptions;
  readonly seams: ControllerSeams;

  // The open vault.
  vault: NoteStore | null = null;
  versions: VersionStore | null = null;
  changes: ChangeQueue | null = null;
  /** The owner whose vault is open. */
  openedFor: string | null = null;
  /** The vault gate of the host: switches wait for the controller's writes, old-vault writes are refused. */
  readonly gate: VaultGate;

  /** The settings mirrored from preferences: read at boot, changed by the settings pages. */
  readonly settings: MirroredSettings = { ...settingDefaults };

  /** The last remembered error codes, at most 5. */
  errorCodes: string[] = [];

  // Timers.
  renameTimer: ReturnType<typeof setInterval> | null = null;
  lockTimer: ReturnType<typeof setInterval> | null = null;
  vaultRetryTimer: ReturnType<typeof setTimeout> | null = null;

  // The serial chain of boot, vault retries and owner switches.
  bootRun: Promise<void> | null = null;
  vaultQueue: Promise<unknown> = Promise.resolve();

  /** Notes created in this run and not typed into yet. */
  readonly freshNotes = new Set<string>();
  /** Old path → new path of every note move the controller has seen. */
  readonly recentRenames = new Map<string, string>();
  /** The note writes, one queue per note. */
  readonly writes: NoteWrites;

  /** Internal wiring of the lifecycle (listeners, coalesced refreshes). */
  readonly wiring: lifecycle.Wiring = lifecycle.emptyWiring();

  constructor(host: AppHost, toastSink: ToastSink = nothing, locale: Locale = 'ru', options: ControllerOptions = {}) {
    this.host = host;
    this.toastSink = toastSink;
    this.state = initialAppState(locale);
    this.now = options.now ?? (() => Date.now());
    this.options = options;
    this.gate = host.vaultGate;
    this.writes = new NoteWrites((path) => pathKey(notes.followRenames(this, path)));
    this.seams = options.seams?.(this) ?? {};
  }

  // ---- the state as an external store ----

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  getState = (): AppState => this.state;

  /** A shallow merge into a new record; every listener is told at once, in the order of subscription. */
  patch(partial: Partial<AppState>): void {
    this.state = { ...this.state, ...partial };
    for (const listener of [...this.listeners]) listener();
  }

  get strings(): UiStrings {
    const locale = this.state.locale;
    if (this.stringsCache?.locale !== locale) this.stringsCache = { locale, strings: stringsFor(locale) };
    return this.stringsCache.strings;
  }

  get errorTexts(): ErrorTexts {
    return errorTextsFor(this.state.locale);
  }

  // ---- toasts and preferences ----

  setToastSink(sink: ToastSink): void {
    this.toastSink = sink;
  }

  toast(toast: AppToast): void {
    this.toastSink(toast);
  }

  /** Stores the preference in the background; a failure shows the setting-not-saved toast. */
  persistPref(key: string, value: unknown): void {
    this.host.prefs.set(key, value).catch(() => this.toast({ message: this.strings.errors.settingNotSaved }));
  }

  /** A toast whose action runs the undo and then refreshes the state. */
  undoable({ message, actionLabel, onAction }: Partial<UndoRecord> & { message: string; actionLabel: string }): void {
    this.toast({
      message,
      actionLabel,
      onAction: async () => {
        if (onAction) await onAction();
        await this.refresh();
      },
    });
  }

  /** Runs the task after the previous one on the chain settled; a failure never stops later tasks. */
  serialize<T>(task: () => Promise<T>): Promise<T> {
    const link = this.vaultQueue.then(() => task());
    this.vaultQueue = link.catch(() => undefined);
    return link;
  }

  // ---- navigation ----

  navigate(route: Route, options: { replace?: boolean } = {}): void {
    navigation.navigate(this, route, options);
  }
  back(): void {
    navigation.back(this);
  }
  openNote(path: string): void {
    navigation.openNote(this, path);
  }
  startFirstNote(): void {
    this.patch({ firstRun: true });
  }

  openSettings(section = 'appearance'): void {
    this.navigate({ name: 'settings', section });
  }

  /** Closes the first open thing, or goes back; false when there is nothing to close or go back to. */
  handleSystemBack(): boolean {
    return navigation.handleSystemBack(this);
  }

  // ---- panels ----

  private toggle(field: 'libraryOpen' | 'paletteOpen' | 'infoOpen' | 'focusMode' | 'rawMode' | 'debugOpen' | 'shareOpen', on?: boolean): void {
    this.patch({ [field]: on ?? !this.state[field] });
  }

  toggleLibrary(on?: boolean): void {
    this.toggle('libraryOpen', on);
  }
  togglePalette(on?: boolean): void {
    this.toggle('paletteOpen', on);
  }
  toggleInfo(on?: boolean): void {
    this.toggle('infoOpen', on);
  }
  toggleFocusMode(on?: boolean): void {
    this.toggle('focusMode', on);
  }
  toggleRawMode(on?: boolean): void {
    this.toggle('rawMode', on);
  }
  toggleDebug(on?: boolean): void {
    this.toggle('debugOpen', on);
  }
  toggleShare(on?: boolean): void {
    this.toggle('shareOpen', on);
  }
  openQuickNote(): void {
    this.patch({ quickNoteOpen: true });
  }
  closeQuickNote(): void {
    this.patch({ quickNoteOpen: false });
  }
  askRemoveEncryption(path: string | null): void {
    this.patch({ decrypting: path });
  }
  setDebug(partial: Partial<DebugState>): void {
    this.patch({ debug: { ...this.state.debug, ...partial } });
  }

  screenState(screen: ScreenName, isEmpty: boolean): ScreenState {
    return screenStateOf(this.state, screen, isEmpty);
  }

  // ---- boot and the vault ----

  boot(): Promise<void> {
    return lifecycle.boot(this);
  }
  openVault(storage: VaultStorage): Promise<'ok' | 'unreadable'> {
    return lifecycle.openVault(this, storage);
  }
  openMemoryVault(files?: Record<string, string | Uint8Array>): Promise<'ok' | 'unreadable'> {
    return lifecycle.openMemoryVault(this, files);
  }
  refresh(): Promise<void> {
    return lifecycle.refresh(this);
  }
  rescanVault(): Promise<boolean> {
    return lifecycle.rescanVault(this);
  }
  retryVault(): Promise<boolean> {
    return lifecycle.retryVault(this);
  }
  rebuildVault(): Promise<boolean> {
    return lifecycle.rebuildVault(this);
  }
  scheduleVaultRetry(attempt = 0): void {
    lifecycle.scheduleVaultRetry(this, attempt);
  }
  owner(): string {
    return lifecycle.owner(this);
  }
  switchOwner(): Promise<boolean> {
    return lifecycle.switchOwner(this);
  }
  openedForTest(): string | null {
    return this.openedFor;
  }
  switchOwnerForTest(): Promise<boolean> {
    return this.switchOwner();
  }
  get vaultRef(): NoteStore | null {
    return this.vault;
  }
  /** Waits until no write the controller started is running (the editor's pending save flushed first). */
  settleWrites(): Promise<void> {
    return lifecycle.settleWrites(this);
  }
  dispose(): void {
    this.searchOps.stop();
    lifecycle.dispose(this);
  }
  lockAll(): void {
    lifecycle.lockAll(this);
  }
  canChooseVaultFolder(): boolean {
    return location.canChooseVaultFolder(this);
  }
  refreshVaultLocation(): Promise<void> {
    return location.refreshVaultLocation(this);
  }
  chooseVaultFolder(): Promise<VaultLocation | null> {
    return location.chooseVaultFolder(this);
  }
  useAppVaultFolder(): Promise<VaultLocation | null> {
    return location.useAppVaultFolder(this);
  }
  switchVaultLocation(folder: HostVaultFolder): Promise<boolean> {
    return location.switchVaultLocation(this, folder);
  }
  vaultLocationWarning(): string | null {
    return location.vaultLocationWarning(this);
  }
  get storageStrings(): StorageGroup {
    return location.storageStrings(this);
  }
  openFolder(path: string | null): void {
    lifecycle.openFolder(this, path);
  }
  expandAncestors(path: string): void {
    lifecycle.expandAncestors(this, path);
  }
  loadFolderFiles(folder: string): Promise<void> {
    return lifecycle.loadFolderFiles(this, folder);
  }

  // ---- encrypted notes (the encryption slice; without it, nothing is encrypted or unlocked) ----

  private get encryption(): EncryptedNotes | null {
    return this.seams.encryption ?? null;
  }
  vaultUnlocked(): boolean {
    return this.encryption?.vaultUnlocked() ?? false;
  }
  vaultLockState(): Promise<VaultLockState> {
    return this.encryption?.vaultLockState() ?? Promise.resolve('none');
  }
  vaultSalt(): Promise<Uint8Array | null> {
    return this.encryption?.vaultSalt() ?? Promise.resolve(null);
  }
  hasVaultPassword(): Promise<boolean> {
    return this.encryption?.hasVaultPassword() ?? Promise.resolve(false);
  }
  verifyVaultPassword(password: string): Promise<PasswordCheck> {
    return this.encryption?.verifyVaultPassword(password) ?? Promise.resolve('unknown');
  }
  unlockVault(password: string): Promise<PasswordCheck> {
    return this.encryption?.unlockVault(password) ?? Promise.resolve('unknown');
  }
  setVaultPassword(password: string, biometrics = false): Promise<boolean> {
    return this.encryption?.setVaultPassword(password, biometrics) ?? Promise.resolve(false);
  }
  changeVaultPassword(current: string, next: string): Promise<PasswordChangeResult> {
    return this.encryption?.changeVaultPassword(current, next) ?? Promise.resolve({ ok: false, changed: 0, failed: [], reason: 'unknown' });
  }
  unlock(path: string, password: string): Promise<string | null> {
    return this.encryption?.unlock(path, password) ?? Promise.resolve(null);
  }
  tryUnlock(path: string, password: string): Promise<NoteUnlockAnswer> {
    return this.encryption?.tryUnlock(path, password) ?? Promise.resolve({ kind: 'damaged' });
  }
  openEncrypted(path: string): Promise<string | null> {
    return this.encryption?.openEncrypted(path) ?? Promise.resolve(null);
  }
  encryptNote(path: string, hint?: string | null): Promise<string | null> {
    return this.encryption?.encryptNote(path, hint) ?? Promise.resolve(null);
  }
  removeEncryption(path: string, password: string): Promise<string | null> {
    return this.encryption?.removeEncryption(path, password) ?? Promise.resolve(null);
  }
  tryRemoveEncryption(path: string, password: string): Promise<RemovalAnswer> {
    return this.encryption?.tryRemoveEncryption(path, password) ?? Promise.resolve({ kind: 'damaged' });
  }
  isUnlocked(path: string): boolean {
    return this.encryption?.isUnlocked(path) ?? false;
  }
  unlockedNote(path: string): { body: string; lockAt: number } | null {
    return this.encryption?.unlockedNote(path) ?? null;
  }
  hintFor(path: string): Promise<string | null> {
    return this.encryption?.hintFor(path) ?? Promise.resolve(null);
  }
  unlockDelayLeftMs(): number {
    return this.encryption?.unlockDelayLeftMs() ?? 0;
  }
  touchLock(path: string): void {
    this.encryption?.touchLock(path);
  }
  lockNote(path: string): void {
    this.encryption?.lockNote(path);
  }
  setAutoLockMinutes(minutes: number | null): void {
    if (this.encryption) this.encryption.setAutoLockMinutes(minutes);
    else this.settings.autoLockMinutes = minutes;
  }
  getAutoLockMinutes(): number | null {
    return this.settings.autoLockMinutes;
  }
  setEncryptNewNotes(on: boolean): Promise<void> {
    return this.encryption?.setEncryptNewNotes(on) ?? Promise.resolve();
  }
  getEncryptNewNotes(): boolean {
    return this.settings.encryptNewNotes;
  }
  biometricsEnabled(): Promise<boolean> {
    return this.encryption?.biometricsEnabled() ?? Promise.resolve(false);
  }
  setBiometricsEnabled(on: boolean, password?: string | null): Promise<BiometricsSwitchResult> {
    return this.encryption?.setBiometricsEnabled(on, password) ?? Promise.resolve('failed');
  }
  unlockWithBiometrics(path: string): Promise<BiometricUnlockResult> {
    return this.encryption?.unlockWithBiometrics(path) ?? Promise.resolve({ kind: 'cancelled' });
  }

  // ---- the account (the account slice; without it nobody signs in) ----

  private get accountSlice(): AccountLink | null {
    return this.seams.account ?? null;
  }
  /** The account client, whose session the maker's cloud borrows; null without the account slice. */
  get session(): AccountClient | null {
    return this.accountSlice?.client ?? null;
  }
  restoreSession(): Promise<void> {
    return this.accountSlice?.restoreSession() ?? Promise.resolve();
  }
  listenAuthCallbacks(): void {
    const slice = this.accountSlice;
    if (!slice) return;
    this.wiring.authOff?.();
    this.wiring.authOff = slice.listenAuthCallbacks();
  }
  beginSignIn(returnRoute?: Route | null): void {
    if (this.accountSlice) this.accountSlice.beginSignIn(returnRoute);
    else this.navigate({ name: 'signin' });
  }
  sendMagicLink(email: string, options: { marketing: boolean }): Promise<'sent' | 'recent' | false> {
    return this.accountSlice?.sendMagicLink(email, options) ?? Promise.resolve(false);
  }
  loginMethods(): Promise<LoginMethods> {
    return this.accountSlice?.loginMethods() ?? Promise.resolve({ yandex: false, tovelo: false });
  }
  startYandexSignIn(options: { marketing: boolean }): Promise<void> {
    return this.accountSlice?.startYandexSignIn(options) ?? Promise.resolve();
  }
  startToveloSignIn(options: { marketing: boolean }): Promise<void> {
    return this.accountSlice?.startToveloSignIn(options) ?? Promise.resolve();
  }
  completeSignIn(callback: AuthCallback): Promise<boolean> {
    return this.accountSlice?.completeSignIn(callback) ?? Promise.resolve(false);
  }
  signOutCloud(): Promise<void> {
    return this.accountSlice?.signOutCloud() ?? Promise.resolve();
  }
  setMarketingConsent(on: boolean): Promise<boolean> {
    return this.accountSlice?.setMarketingConsent(on) ?? Promise.resolve(this.state.account?.marketingOptIn ?? false);
  }
  async setAnalyticsConsent(on: boolean): Promise<boolean> {
    const confirmed = (await this.accountSlice?.setAnalyticsConsent(on)) ?? this.state.account?.analyticsOptIn ?? false;
    // A consent the service confirmed starts the upload; one withdrawn empties the queue.
    if (confirmed === on) this.feedbackSlice?.analyticsConsent(confirmed);
    return confirmed;
  }
  hasSession(): boolean {
    return this.accountSlice?.hasSession() ?? false;
  }
  authMessage(error: unknown): string {
    return this.accountSlice?.authMessage(error) ?? this.errorTexts.errors.syncFailed;
  }
  setAccount(info: AccountInfo | null): void {
    if (this.accountSlice) this.accountSlice.setAccount(info);
    else {
      this.patch({ account: info });
      this.persistPref(prefKeys.account, info);
    }
  }

  // ---- the sync indicator and the change queue ----

  reportError(text: string): void {
    changes.reportError(this, text);
  }
  clearError(): void {
    changes.clearError(this);
  }
  scheduleSync(path: string): void {
    changes.scheduleSync(this, path);
  }
  scheduleDelete(path: string): void {
    changes.scheduleDelete(this, path);
  }
  scheduleMove(from: string, to: string): void {
    changes.scheduleMove(this, from, to);
  }
  pendingCount(): number {
    return changes.pendingCount(this);
  }
  patchPending(): void {
    changes.patchPending(this);
  }
  setOnline(on: boolean): void {
    changes.setOnline(this, on);
  }
  /** A sync run through the sync link; without one, a run asked for by hand says there is nothing to sync with. */
  async syncNow(options: SyncNowOptions = {}): Promise<void> {
    const sync = this.seams.sync;
    if (sync) return sync.syncNow(options);
    if (options.byHand === true) this.toast({ message: this.errorTexts.errors.syncNoBackend });
  }
  resumeSync(): Promise<void> {
    return changes.resumeSync(this);
  }
  attachBackend(backend: SyncBackend | null): Promise<void> {
    return this.seams.sync?.attachBackend(backend) ?? Promise.resolve();
  }
  switchBackend(backend: SyncBackend | null): Promise<void> {
    return this.seams.sync?.switchBackend(backend) ?? Promise.resolve();
  }
  connectCloud(): Promise<boolean> {
    return this.seams.sync?.connectCloud() ?? Promise.resolve(false);
  }
  connectYandexDisk(token: string): Promise<boolean> {
    return this.seams.sync?.connectYandexDisk(token) ?? Promise.resolve(false);
  }
  syncConnectOpened(): void {
    this.seams.sync?.connectOpened();
  }
  rememberErrorCode(code: string): void {
    if (this.feedbackSlice) this.feedbackSlice.rememberErrorCode(code);
    else changes.rememberErrorCode(this, code);
  }

  // ---- feedback and usage events (the feedback slice; without it nothing is sent or counted) ----

  private get feedbackSlice(): FeedbackLink | null {
    return this.seams.feedback ?? null;
  }
  installedAt(): Promise<number> {
    return this.feedbackSlice?.installedAt() ?? Promise.resolve(this.now());
  }
  feedbackDiagnostics(): Promise<FeedbackDiagnostics | null> {
    return this.feedbackSlice?.feedbackDiagnostics() ?? Promise.resolve(null);
  }
  submitFeedback(submission: FeedbackSubmission, consent?: FeedbackConsent): Promise<FeedbackResult> {
    return this.feedbackSlice?.submitFeedback(submission, consent) ?? Promise.resolve('queued');
  }
  sendFeedback(report: FeedbackReport): Promise<void> {
    return this.feedbackSlice?.sendFeedback(report) ?? Promise.reject(new Error('feedback is not available'));
  }
  flushFeedback(): Promise<number> {
    return this.feedbackSlice?.flushFeedback() ?? Promise.resolve(0);
  }
  pendingFeedback(): Promise<number> {
    return this.feedbackSlice?.pendingFeedback() ?? Promise.resolve(0);
  }
  offerFeedback(entry: FeedbackPrompt['entry'], context?: Record<string, unknown>): Promise<boolean> {
    return this.feedbackSlice?.offer(entry, context) ?? Promise.resolve(false);
  }
  dismissFeedbackPrompt(): void {
    if (this.feedbackSlice) this.feedbackSlice.dismissFeedbackPrompt();
    else this.patch({ feedbackPrompt: null });
  }
  openFeedback(entry: FeedbackEntry, context?: Record<string, unknown>): void {
    if (this.feedbackSlice) this.feedbackSlice.openFeedback(entry, context);
    else this.navigate(context !== undefined ? { name: 'feedback', entry, context } : { name: 'feedback', entry });
  }
  track(name: string, properties: Record<string, unknown>): void {
    this.feedbackSlice?.track(name, properties);
  }
  noteSaved(path: string, properties: Record<string, unknown>): void {
    this.feedbackSlice?.noteSaved(path, properties);
  }
  flushNoteSaved(): void {
    this.feedbackSlice?.flushNoteSaved();
  }
  flushAnalytics(): void {
    this.feedbackSlice?.flushAnalytics();
  }
  doFlushAnalytics(): Promise<void> {
    return this.feedbackSlice?.doFlushAnalytics() ?? Promise.resolve();
  }

  // ---- notes ----

  readNote(path: string): Promise<NoteRecord | null> {
    return notes.readNote(this, path);
  }
  createNote(folder?: string, title?: string): Promise<string | null> {
    return notes.createNote(this, folder, title);
  }
  save(path: string, text: string): Promise<void> {
    return notes.save(this, path, text);
  }
  resolveSavePath(path: string): Promise<string> {
    return notes.resolveSavePath(this, path);
  }
  movedFrom(previous: string | null, path: string): boolean {
    return notes.movedFrom(this, previous, path);
  }
  flushRenamesNow(force = false): Promise<void> {
    return notes.flushRenamesNow(this, force);
  }
  noteMoved(from: string, to: string): void {
    notes.noteMoved(this, from, to);
  }
  discardIfUntouched(path: string): Promise<void> {
    return notes.discardIfUntouched(this, path);
  }
  setPinned(path: string, on: boolean): Promise<void> {
    return library.setPinned(this, path, on);
  }
  archive(path: string, on = true): Promise<void> {
    return library.archive(this, path, on);
  }
  trashNote(path: string): Promise<void> {
    return library.trashNote(this, path);
  }
  restoreFromTrash(id: TrashEntry['id']): Promise<void> {
    return library.restoreFromTrash(this, id);
  }
  purgeTrash(): Promise<number> {
    return library.purgeTrash(this);
  }
  duplicate(path: string): Promise<void> {
    return library.duplicate(this, path);
  }
  move(path: string, folder: string): Promise<void> {
    return library.move(this, path, folder);
  }
  versionsFor(noteId: string): Promise<NoteVersion[]> {
    return library.versionsFor(this, noteId);
  }
  restoreVersion(path: string, body: string): Promise<void> {
    return library.restoreVersion(this, path, body);
  }
  saveQuickNote(text: string, folder?: string): Promise<string | null> {
    return transfer.saveQuickNote(this, text, folder);
  }
  importDroppedNotes(files: readonly transfer.DroppedFile[], folder: string): Promise<string[]> {
    return transfer.importDroppedNotes(this, files, folder);
  }
  importOpenedFile(name: string, bytes: Uint8Array, folder: string): Promise<string | null> {
    return transfer.importOpenedFile(this, name, bytes, folder);
  }
  /** The import screen's runs; null when the app has no import. */
  importRunner(): ImportRunner | null {
    return this.seams.importer ?? null;
  }
  importNoteBytes(files: Map<string, Uint8Array>, folder: string): Promise<string[]> {
    return transfer.importNoteBytes(this, files, folder);
  }
  exportNoteAs(path: string, format: ExportFormat | 'pdf'): Promise<void> {
    return transfer.exportNoteAs(this, path, format);
  }
  exportAll(options?: transfer.ExportAllOptions): Promise<void> {
    return transfer.exportAll(this, options);
  }

  // ---- folders, tags, search, attachments and settings ----

  private readonly searchOps = new SearchOps(this);

  toggleFolderExpanded(path: string, expanded: boolean): void {
    folders.toggleFolderExpanded(this, path, expanded);
  }
  setScope(scope: LibraryScope): void {
    folders.setScope(this, scope);
  }
  createFolder(parent: string, name: string): Promise<string | null> {
    return folders.createFolder(this, parent, name);
  }
  renameFolder(path: string, name: string): Promise<string | null> {
    return folders.renameFolder(this, path, name);
  }
  moveFolder(path: string, parent: string): Promise<string | null> {
    return folders.moveFolder(this, path, parent);
  }
  deleteFolder(path: string, mode: FolderDeleteMode = 'notes-to-trash'): Promise<number> {
    return folders.deleteFolder(this, path, mode);
  }
  sortModeFor(folder: string | null): SortMode {
    return folders.sortModeFor(this, folder);
  }
  setSortMode(folder: string | null, mode: SortMode): void {
    folders.setSortMode(this, folder, mode);
  }
  openTag(tag: string): void {
    tags.openTag(this, tag);
  }
  renameTag(from: string, to: string): Promise<number> {
    return tags.renameTag(this, from, to);
  }
  setQuery(text: string): void {
    this.searchOps.setQuery(text);
  }
  runSearch(text: string): void {
    this.searchOps.runSearch(text);
  }
  rememberQuery(text: string): void {
    this.searchOps.rememberQuery(text);
  }
  attachImage(file: attachments.InsertedFile, notePath: string | null = null): Promise<StoredAttachment | null> {
    return attachments.attachImage(this, file, notePath);
  }
  cropAttachment(path: string, rect: CropRect): Promise<StoredAttachment | null> {
    return attachments.cropAttachment(this, path, rect);
  }
  attachmentUrl(path: string): Promise<string | null> {
    return attachments.attachmentUrl(this, path);
  }
  openAttachmentFile(path: string): Promise<boolean> {
    return attachments.openAttachmentFile(this, path);
  }
  attachmentPlacementValue(): AttachmentPlacement {
    return settings.attachmentPlacementValue(this);
  }
  attachmentNamingValue(): AttachmentNamingPref {
    return settings.attachmentNamingValue(this);
  }
  attachmentFolderValue(): string {
    return settings.attachmentFolderValue(this);
  }
  attachmentDownscaleValue(): boolean {
    return settings.attachmentDownscaleValue(this);
  }
  attachmentFoldersShownValue(): boolean {
    return settings.attachmentFoldersShownValue(this);
  }
  subfolderNotesValue(): boolean {
    return settings.subfolderNotesValue(this);
  }
  searchModeValue(): SearchModePref {
    return settings.searchModeValue(this);
  }
  shareFlavour(): 'telegram' | 'plain' {
    return settings.shareFlavour(this);
  }
  attachmentPathHint(): string {
    return settings.attachmentPathHint(this);
  }
  setAttachmentPlacement(value: AttachmentPlacement): Promise<void> {
    return settings.setAttachmentPlacement(this, value);
  }
  setAttachmentNaming(value: AttachmentNamingPref): Promise<void> {
    return settings.setAttachmentNaming(this, value);
  }
  /** False (and said so) for a folder outside the vault or in its service folder. */
  setAttachmentFolder(value: string): Promise<boolean> {
    return settings.setAttachmentFolder(this, value);
  }
  setAttachmentDownscale(value: boolean): Promise<void> {
    return settings.setAttachmentDownscale(this, value);
  }
  setAttachmentFoldersShown(value: boolean): Promise<void> {
    return settings.setAttachmentFoldersShown(this, value);
  }
  setSubfolderNotes(value: boolean): Promise<void> {
    return settings.setSubfolderNotes(this, value);
  }
  setSearchMode(value: SearchModePref): Promise<void> {
    return settings.setSearchMode(this, value);
  }
  setShareMarkdown(value: boolean): Promise<void> {
    return settings.setShareMarkdown(this, value);
  }
  setLocale(locale: Locale): void {
    settings.setLocale(this, locale);
  }
}
