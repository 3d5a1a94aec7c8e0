/** The page's single gateway to the host: `AppHost` and its `HostPlatform`. */
import type { CredentialName } from '../host/credentials';
import type { DesktopStrings } from '../host/desktop-strings';
import type { HelloBridge } from '../host/hello';
import type { HostFolder } from '../host/import-folder';
import type { GlobalHotkeyManager } from '../host/hotkeys';
import type { PdfRenderer } from '../host/pdf';
import type { WindowChrome } from '../host/window-chrome';
import type { Locale } from '../i18n';
import type { Intent, IntentHandler } from '../intents';
import type { AppUpdater } from '../update';
import type { VaultStorage } from '../vault';
import type { VaultGate } from './vault-gate';

/** Asynchronous key-value access to "prefs.json" (`DesktopPrefs` on the desktop). */
export interface PrefStore {
  /** The stored value (null included), or `fallback` when the key is missing. */
  get(key: string, fallback?: unknown): Promise<unknown>;
  /** The stored values of those of the keys that exist, read at once (where the store can). */
  getMany?(keys: readonly string[]): Promise<Map<string, unknown>>;
  set(key: string, value: unknown): Promise<void>;
  remove(key: string): Promise<void>;
  subscribe(key: string, callback: (value?: unknown) => void): () => void;
}

/** The protected credential storage (`DesktopCredentials` on the desktop). */
export interface CredentialStore {
  get(name: CredentialName): Promise<unknown>;
  set(name: CredentialName, value: unknown): Promise<void>;
  remove(name: CredentialName): Promise<void>;
}

/** A sign-in callback link, parsed. */
export interface AuthCallback {
  error: string | null;
  magicToken: string | null;
  accessToken: string | null;
  refreshToken: string | null;
  expiresIn: number | null;
  nonce: string | null;
}

/** A vault folder as a host that manages folders itself describes it, with its storage. */
export interface HostVaultFolder {
  storage: VaultStorage;
  kind: string;
  writeMode: 'atomic' | 'staged' | 'direct';
  label: string;
  detail?: string;
}

/** Offered by hosts that manage the vault folder themselves; the desktop host does not. */
export interface VaultFolders {
  current(owner: string): Promise<HostVaultFolder | null>;
  chooseFolder(owner: string): Promise<HostVaultFolder | null>;
  useAppFolder(owner: string): Promise<HostVaultFolder | null>;
}

/** Reads a link of the app's scheme as a sign-in callback; null when it is none. */
export type AuthCallbackParser = (link: string) => AuthCallback | null;

export interface HostPlatform {
  /** "macos" on a macOS host, "windows" on any other (a Linux host included). */
  kind: 'macos' | 'windows';
  /** The system the host really runs on, as the host says; absent where it cannot tell. */
  os?: 'macos' | 'linux' | 'windows';
  version: string;
  biometrics: HelloBridge | null;
  haptics: null;
  globalHotkey: GlobalHotkeyManager;
  shareTarget: null;
  updater: AppUpdater;
  /** Does nothing on the desktop. */
  secureFlag(on: boolean): void;
  /** Lets the user choose the vault folder; null when cancelled. */
  pickVaultDirectory(owner?: string): Promise<VaultStorage | null>;
  /**
   * Lets the user choose the folder of the sync copy and makes it the host's second root beside the
   * vault (the vault's root and its stored path stay); null when cancelled. Absent where the host
   * cannot hold a second root.
   */
  pickSyncFolder?(title: string): Promise<VaultStorage | null>;
  /**
   * The sync copy's folder the host still holds as its second root from earlier in its run (the page
   * was loaded again in the same window), or null; a new run of the host holds none.
   */
  heldSyncFolder?(): Promise<VaultStorage | null>;
  /**
   * Lets the user choose a folder to import from in the host's folder dialog and reads it through the
   * host (null when cancelled; a folder the host refuses rejects with its reason). Absent where the
   * page's own directory input serves.
   */
  pickImportFolder?(): Promise<HostFolder | null>;
  /** Lets the page read the answers of the user's WebDAV server (the web view's CORS allow-list). */
  allowSyncServer?(address: string): Promise<void>;
  window: WindowChrome;
  /** Absent on the desktop. */
  vaultFolders?: VaultFolders;
}

export interface AppHost {
  platform: HostPlatform;
  /** Reopens the owner's stored vault folder; null when none is stored or it cannot be opened. */
  restoreVault(owner?: string): Promise<VaultStorage | null>;
  prefs: PrefStore;
  /** The queue of unsent feedback reports: a store file of its own in the app data folder, never "prefs.json". */
  feedbackStore?: PrefStore;
  openExternal(url: string): Promise<void>;
  /** Opens a vault file with the system's handler. */
  openAttachment(path: string): Promise<boolean>;
  /** The maker's cloud service API: its HTTPS address followed by "/api/v1". */
  cloudBaseUrl: string;
  takeInitialAuthCallback(): Promise<AuthCallback | null>;
  onAuthCallback(callback: (callback: AuthCallback) => void): () => void;
  takeInitialIntent(): Intent | null;
  onIntent(handler: IntentHandler): () => void;
  readOpenedFile(path: string): Promise<Uint8Array | null>;
  pdf: PdfRenderer | null;
  /** Hands the bytes to the host's save dialog: true when written, false when the user cancelled. */
  saveFile(name: string, bytes: Uint8Array, contentType: string): Promise<boolean>;
  /** A system back action; only hosts of other kinds offer it. */
  onSystemBack?(callback: () => void): () => void;
  /** Where credentials live: the system's protected storage, never "prefs.json". */
  credentials: CredentialStore;
  /** Every opening of another vault root passes it (see `VaultGate`). */
  vaultGate: VaultGate;
}

/** What the page boot hands on. */
export interface BootRecord {
  host: AppHost;
  locale: Locale;
  strings: DesktopStrings;
  hotkey: GlobalHotkeyManager;
  hotkeyAccelerator: string;
  updater: AppUpdater;
}
