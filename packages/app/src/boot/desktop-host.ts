/** The host object of the desktop: built once per page load from the host adapters. */
import { parseAuthCallback } from '../account/callback';
import { authTake, onAuthLink, readOpenedFile, saveFile } from '../host/commands';
import { allowServerOrigins } from '../host/cors-allowlist';
import { DesktopCredentials } from '../host/credentials';
import { desktopStringsFor, type DesktopStrings } from '../host/desktop-strings';
import { openDialog } from '../host/facilities/dialog';
import { pickImportFolder } from '../host/import-folder';
import { openPath, openUrl } from '../host/facilities/opener';
import { probeHello, type HelloBridge } from '../host/hello';
import { detectHostOs, type HostOs } from '../host/host-os';
import { GlobalHotkeyManager, defaultHotkeyFor } from '../host/hotkeys';
import { PdfRenderer } from '../host/pdf';
import { DesktopPrefs, desktopPrefKeys, rememberVaultPath, restoreVaultPath } from '../host/prefs';
import { FEEDBACK_QUEUE_FILE } from '../feedback/queue';
import { DesktopVaultStorage, openVaultFolder, queryVaultRoot } from '../host/vault-storage';
import { heldSyncFolder, openSyncFolder } from '../host/sync-folder';
import { followPageBackground } from '../host/window-background';
import { windowChromeFor } from '../host/window-chrome';
import { resolveLocale } from '../i18n';
import { pageIntents, type IntentQueue } from '../intents';
import { isAttachmentPath } from '../vault';
import { AppUpdater } from '../update';
import type { AppHost, AuthCallbackParser, BootRecord, HostPlatform } from './host-types';
import { VaultGate } from './vault-gate';

export const APP_VERSION = '0.2.0';
/** The maker's cloud service API. */
export const CLOUD_BASE_URL = 'https://pernoka.tovlo.ru/api/v1';
export const LOCAL_OWNER = 'local';

export interface DesktopHostOptions {
  /** Reads sign-in callback links (`parseAuthCallback` by default). */
  parseAuthCallback?: AuthCallbackParser;
  intents?: IntentQueue;
  cloudBaseUrl?: string;
}

interface PlatformParts {
  os: HostOs;
  prefs: DesktopPrefs;
  strings: DesktopStrings;
  hello: HelloBridge | null;
  hotkey: GlobalHotkeyManager;
  updater: AppUpdater;
  gate: VaultGate;
}

export function describePlatform({ os, prefs, strings, hello, hotkey, updater, gate }: PlatformParts): HostPlatform {
  const pickFolder = (title: string) =>
    openDialog({ directory: true, multiple: false, title, acceptLabel: strings.dialog.open, cancelLabel: strings.dialog.cancel });
  return {
    kind: os === 'macos' ? 'macos' : 'windows',
    os,
    version: APP_VERSION,
    biometrics: hello,
    haptics: null,
    globalHotkey: hotkey,
    shareTarget: null,
    updater,
    secureFlag: () => undefined,
    async pickVaultDirectory(owner = LOCAL_OWNER) {
      const answer = await pickFolder(strings.dialog.pickVault);
      if (typeof answer !== 'string') return null;
      const storage = await gate.switchTo(() => openVaultFolder(answer));
      await rememberVaultPath(prefs, owner, answer);
      return storage;
    },
    async pickSyncFolder(title) {
      const answer = await pickFolder(title);
      return typeof answer === 'string' ? openSyncFolder(answer) : null;
    },
    heldSyncFolder,
    pickImportFolder: () => pickImportFolder(strings.dialog.pickImport),
    async allowSyncServer(address) {
      await allowServerOrigins([address]);
    },
    window: windowChromeFor(os),
  };
}

/**
 * Opens a vault file with the system's handler: false without a vault, for a path the vault rules
 * refuse, and for a file that is not of an attachment type (a synced program, script or desktop entry
 * is never handed to the system on a click; the host refuses those as well).
 */
async function openAttachment(path: string): Promise<boolean> {
  if (!isAttachmentPath(path)) return false;
  let root: string | null;
  try {
    root = await queryVaultRoot();
  } catch {
    return false;
  }
  if (root === null) return false;
  let full: string;
  try {
    // The vault storage's own join: the vault path rules, then "/" between the parts on this host.
    full = new DesktopVaultStorage(root).absolute(path);
  } catch {
    return false;
  }
  try {
    await openPath(full);
    return true;
  } catch {
    return false;
  }
}

async function readOr<T>(read: Promise<unknown>, accept: (value: unknown) => value is T, fallback: T): Promise<T> {
  try {
    const value = await read;
    return accept(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

const isText = (value: unknown): value is string => typeof value === 'string' && value !== '';
const anything = (_value: unknown): _value is unknown => true;

/**
 * Builds the host object and the boot record. A preference file that cannot be read gives the
 * defaults (Russian, the default hotkey): the page still comes up, and the controller says so.
 */
export async function buildDesktopHost(options: DesktopHostOptions = {}): Promise<BootRecord> {
  const prefs = new DesktopPrefs();
  const os = await detectHostOs();
  const defaultHotkey = defaultHotkeyFor(os);
  const [hello, storedLocale, hotkeyAccelerator] = await Promise.all([
    // A Linux host keeps the key in the desktop keyring and confirms in a dialog of its own.
    probeHello(os === 'linux' ? 'keyring' : 'biometric').catch(() => null),
    readOr(prefs.get(desktopPrefKeys.locale, null), anything, null),
    readOr(prefs.get(desktopPrefKeys.globalHotkey, defaultHotkey), isText, defaultHotkey),
  ]);
  const locale = resolveLocale(storedLocale);
  const strings = desktopStringsFor(locale);
  const hotkey = new GlobalHotkeyManager();
  const updater = new AppUpdater();
  const gate = new VaultGate();
  const intents = options.intents ?? pageIntents;
  const parse = options.parseAuthCallback ?? parseAuthCallback;

  const host: AppHost = {
    platform: describePlatform({ os, prefs, strings, hello, hotkey, updater, gate }),
    async restoreVault(owner = LOCAL_OWNER) {
      try {
        const path = await restoreVaultPath(prefs, owner);
        if (path === null) return null;
        return await gate.switchTo(() => openVaultFolder(path));
      } catch {
        return null;
      }
    },
    prefs,
    openExternal: (url) => openUrl(url),
    feedbackStore: new DesktopPrefs(FEEDBACK_QUEUE_FILE),
    openAttachment,
    cloudBaseUrl: options.cloudBaseUrl ?? CLOUD_BASE_URL,
    async takeInitialAuthCallback() {
      const links = await authTake().catch(() => [] as string[]);
      for (const link of links) {
        const parsed = parse(link);
        if (parsed !== null) return parsed;
      }
      return null;
    },
    onAuthCallback(callback) {
      let stopped = false;
      const stop = onAuthLink((link) => {
        if (stopped) return;
        const parsed = parse(link);
        if (parsed === null) return;
        // The host's pending list holds the same link: empty it, without waiting.
        void authTake().catch(() => undefined);
        callback(parsed);
      });
      return () => {
        stopped = true;
        stop();
      };
    },
    takeInitialIntent: () => intents.takeInitial(),
    onIntent: (handler) => intents.onIntent(handler),
    readOpenedFile,
    pdf: new PdfRenderer(),
    saveFile: (name, bytes) => saveFile(name, bytes),
    credentials: new DesktopCredentials(prefs),
    vaultGate: gate,
  };

  // The window's frame around the page follows the theme's background.
  followPageBackground();
  return { host, locale, strings, hotkey, hotkeyAccelerator, updater };
}
