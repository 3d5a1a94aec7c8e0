/**
 * What the controller asks of the parts that plug into it: sync backends, encrypted notes, the
 * account, feedback offers, and import and export. Each is optional; without one the controller
 * behaves as it does when that part has nothing to do (no backend attached, no vault key, no session,
 * nothing to import or export with).
 */
import type {
  BiometricUnlockResult,
  BiometricsSwitchResult,
  NoteUnlockAnswer,
  PasswordChangeResult,
  PasswordCheck,
  RemovalAnswer,
  VaultLockState,
} from '../crypto';
import type { ExportContext } from '../export';
import type { PdfRenderer } from '../host/pdf';
import type { ApplyImportOptions, ImportBundle, ImportResult, ImportRunner } from '../import';
import type { NoteRecord } from '../model';
import type { NoteStore } from '../notes';
import type { AccountInfo, FeedbackPrompt, Route, SyncStatusRecord } from '../state';
import type { AccountClient, LoginMethods } from '../account';
import type { AuthCallback } from '../boot/host-types';
import type { FeedbackConsent, FeedbackDiagnostics, FeedbackEntry, FeedbackReport, FeedbackSubmission } from '../feedback';
import type { SyncBackend } from '../sync';
import type { VaultStorage } from '../vault';

export interface SyncNowOptions {
  /** The user asked for the run (the sync indicator, the settings, a pull with two fingers). */
  byHand?: boolean;
  /** Toast a summary of the run when it ends without an error. */
  announce?: boolean;
}

/** Sync backends and the sync engine over the open vault. */
export interface SyncLink {
  /** After a vault opened (its change queue loaded): keep, build or drop the engine. */
  rebindEngine(): void;
  /** At the end of every vault opening: reattach the chosen backend. */
  resumeCloud(): Promise<void>;
  /** The engine's status, or null without an engine. */
  status(): SyncStatusRecord | null;
  /** A change was queued: with an engine, the next run is due 5 s after the last change. */
  changeQueued(): void;
  /** Before the owner's vault is left: a last run when an engine exists, then the backend is detached. */
  leaveOwner(): Promise<void>;
  /** The device came online. */
  cameOnline(): void;
  /** The window came back: a run when an engine exists and changes wait, or the last run is 30 s old. */
  resumeSync(): Promise<void>;
  /** A note was opened: a run when an engine exists and the last run is 30 s old. */
  noteOpened(): void;
  /** A sync run; without an engine, a run asked for by hand tells the user why nothing runs. */
  syncNow(options: SyncNowOptions): Promise<void>;
  /** Installs the backend (null: this device only), stores the choice and runs once. */
  attachBackend(backend: SyncBackend | null): Promise<void>;
  /** A last run to the old target, then `attachBackend`. */
  switchBackend(backend: SyncBackend | null): Promise<void>;
  /** The maker's cloud over the session; false without one. */
  connectCloud(): Promise<boolean>;
  /** Yandex Disk with the token (kept in the protected storage); false for a blank token. */
  connectYandexDisk(token: string): Promise<boolean>;
  /** The sync page took the connect step a waiting target asked for. */
  connectOpened(): void;
  /** Stops the sync timer. */
  dispose(): void;
}

/** Encrypted notes: the unlock guard, the vault key and the notes open in plain text. */
export interface EncryptedNotes {
  /** At boot: the guard from its stored record (null when none), saved back. */
  restoreGuard(record: unknown): Promise<void>;
  /** Every second while a vault is open: locks what is due. */
  lockWatchTick(): void;
  /** Locks every unlocked note and forgets the vault key. */
  lockAll(): void;
  /** A new encrypted note when the vault key is held; null when it is not (a plain note is made then). */
  createEncryptedNote(folder: string, title: string): Promise<string | null>;
  /**
   * Synchronously when a save starts: takes the note's key (and puts the text in the unlocked entry),
   * so a lock that comes while the write waits cannot drop it. Answers what `saveEncrypted` gets back.
   */
  holdSaveKey(path: string, text: string): unknown;
  /**
   * Seals and writes an encrypted (or unlocked) note's text; reports its own failures in the
   * indicator. Answers whether the text was written.
   */
  saveEncrypted(path: string, text: string, held?: unknown): Promise<boolean>;
  // The operations the screens call, through the controller's delegates.
  vaultUnlocked(): boolean;
  vaultLockState(): Promise<VaultLockState>;
  vaultSalt(): Promise<Uint8Array | null>;
  hasVaultPassword(): Promise<boolean>;
  verifyVaultPassword(password: string): Promise<PasswordCheck>;
  unlockVault(password: string): Promise<PasswordCheck>;
  setVaultPassword(password: string, biometrics?: boolean): Promise<boolean>;
  changeVaultPassword(current: string, next: string): Promise<PasswordChangeResult>;
  unlock(path: string, password: string): Promise<string | null>;
  tryUnlock(path: string, password: string): Promise<NoteUnlockAnswer>;
  openEncrypted(path: string): Promise<string | null>;
  encryptNote(path: string, hint?: string | null): Promise<string | null>;
  removeEncryption(path: string, password: string): Promise<string | null>;
  tryRemoveEncryption(path: string, password: string): Promise<RemovalAnswer>;
  isUnlocked(path: string): boolean;
  unlockedNote(path: string): { body: string; lockAt: number } | null;
  hintFor(path: string): Promise<string | null>;
  unlockDelayLeftMs(): number;
  touchLock(path: string): void;
  lockNote(path: string): void;
  setAutoLockMinutes(minutes: number | null): void;
  getAutoLockMinutes(): number | null;
  setEncryptNewNotes(on: boolean): Promise<void>;
  getEncryptNewNotes(): boolean;
  biometricsEnabled(): Promise<boolean>;
  setBiometricsEnabled(on: boolean, password?: string | null): Promise<BiometricsSwitchResult>;
  unlockWithBiometrics(path: string): Promise<BiometricUnlockResult>;
}

/** The signed-in account: the session, the sign-in roads and the consents. */
export interface AccountLink {
  /** The account client (the session the maker's cloud borrows). */
  readonly client: AccountClient;
  restoreSession(): Promise<void>;
  /** Listens for sign-in callbacks and takes the waiting ones; answers the stop function. */
  listenAuthCallbacks(): () => void;
  beginSignIn(returnRoute?: Route | null): void;
  sendMagicLink(email: string, options: { marketing: boolean }): Promise<'sent' | 'recent' | false>;
  loginMethods(): Promise<LoginMethods>;
  startYandexSignIn(options: { marketing: boolean }): Promise<void>;
  startToveloSignIn(options: { marketing: boolean }): Promise<void>;
  completeSignIn(callback: AuthCallback): Promise<boolean>;
  signOutCloud(): Promise<void>;
  setMarketingConsent(on: boolean): Promise<boolean>;
  setAnalyticsConsent(on: boolean): Promise<boolean>;
  hasSession(): boolean;
  authMessage(error: unknown): string;
  setAccount(info: AccountInfo | null): void;
  dispose(): void;
}

/** How a feedback report fared: delivered, waiting in the queue, or refused by the service. */
export type FeedbackResult = 'sent' | 'queued' | 'refused';

/** Feedback reports and prompts, and the usage events of the open vault. */
export interface FeedbackLink {
  /** Shows the prompt bar when its pauses allow it; true when it did. */
  offer(entry: FeedbackPrompt['entry'], context?: Record<string, unknown>): Promise<boolean>;
  rememberErrorCode(code: string): void;
  installedAt(): Promise<number>;
  feedbackDiagnostics(): Promise<FeedbackDiagnostics>;
  submitFeedback(submission: FeedbackSubmission, consent?: FeedbackConsent): Promise<FeedbackResult>;
  sendFeedback(report: FeedbackReport): Promise<void>;
  flushFeedback(): Promise<number>;
  pendingFeedback(): Promise<number>;
  dismissFeedbackPrompt(): void;
  openFeedback(entry: FeedbackEntry, context?: Record<string, unknown>): void;
  /** A vault opened: usage events go to its queue from now on. */
  vaultOpened(storage: VaultStorage): Promise<void>;
  track(name: string, properties: Record<string, unknown>): void;
  noteSaved(path: string, properties: Record<string, unknown>): void;
  /** A note moved: its pending save count follows it. */
  noteMoved(from: string, to: string): void;
  flushNoteSaved(): void;
  flushAnalytics(): void;
  doFlushAnalytics(): Promise<void>;
  /** The usage-statistics consent as the service confirmed it. */
  analyticsConsent(on: boolean): void;
  /** The page is or came online. */
  cameOnline(): void;
  dispose(): void;
}

export type ExportFormat = 'md' | 'html' | 'docx';

/** Import and export of notes. */
export interface NoteTransfer {
  isImportableNote(name: string): boolean;
  /** Builds the import set from names and bytes (a single common root kept). */
  importFiles(files: Map<string, Uint8Array>): ImportBundle;
  /** Writes the import set below the target folder ("" for the root), never overwriting a file. */
  applyImport(store: NoteStore, bundle: ImportBundle, options: ApplyImportOptions): Promise<ImportResult>;
  /** The context gives the interface's locale and the vault the note's pictures are read from. */
  exportFile(note: NoteRecord, format: ExportFormat, context?: ExportContext): Promise<{ name: string; data: Uint8Array }>;
  exportPdf(note: NoteRecord, renderer: PdfRenderer, context?: ExportContext): Promise<Uint8Array>;
  exportBundle(store: NoteStore, paths: string[], options?: { locale?: string; onProgress?: (fraction: number) => void }): Promise<Uint8Array>;
}

export interface ControllerSeams {
  sync?: SyncLink;
  encryption?: EncryptedNotes;
  account?: AccountLink;
  feedback?: FeedbackLink;
  transfer?: NoteTransfer;
  /** The import screen's runs: the preview, one import at a time, its progress and result. */
  importer?: ImportRunner;
}
