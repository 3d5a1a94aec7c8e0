/**
 * Preferences of the desktop host: the key-value file "prefs.json" of the host's store facility.
 * The host writes the file 300 ms after the last change; the page never saves it itself.
 */
import { loadStore, onStoreChange, storeDelete, storeEntries, storeGet, storeSet } from './facilities/store';

export const PREFS_FILE = 'prefs.json';

/** The host's own keys in "prefs.json" (the controller keeps its keys beside them). */
export const desktopPrefKeys = {
  /** The vault folder of the legacy owner (before folders were kept per owner). */
  vaultPath: 'desktop.vaultPath',
  /** The owner to whom "desktop.vaultPath" belongs. */
  legacyOwner: 'shell.vaultPath.legacyOwner',
  /** Accelerator of the shell's default global hotkey; read only. */
  globalHotkey: 'desktop.globalHotkey',
  /** "ru" or "en"; null means Russian. */
  locale: 'locale',
} as const;

/**
 * Keys that hold credentials. They belong in the system's protected credential storage, never in
 * the preference file; the file is only read and cleared under them (to move a value left there by
 * an earlier run).
 */
export const credentialPrefKeys: readonly string[] = Object.freeze(['auth.session', 'sync.yandexToken']);

/** The per-owner vault folder key: "desktop.vaultPath", a full stop, the owner. */
export function vaultPathKey(owner: string): string {
  return `${desktopPrefKeys.vaultPath}.${owner}`;
}

export class DesktopPrefs {
  /** The pending or finished opening of the store; a failed opening stays failed. */
  private opened: Promise<number> | null = null;

  constructor(private readonly file: string = PREFS_FILE) {}

  private open(): Promise<number> {
    this.opened ??= loadStore(this.file);
    return this.opened;
  }

  /** The stored value (null included), or `fallback` when the key is missing. */
  async get(key: string, fallback: unknown = undefined): Promise<unknown> {
    const rid = await this.open();
    const { value, exists } = await storeGet(rid, key);
    return exists ? value : fallback;
  }

  /** The stored values of those of the keys that exist, in one request. */
  async getMany(keys: readonly string[]): Promise<Map<string, unknown>> {
    const rid = await this.open();
    const wanted = new Set(keys);
    return new Map((await storeEntries(rid)).filter(([key]) => wanted.has(key)));
  }

  /** Done once the store holds the value. Credential keys are refused. */
  async set(key: string, value: unknown): Promise<void> {
    if (credentialPrefKeys.includes(key)) {
      throw new Error(`учётные данные не хранятся в ${this.file}: ${key}`);
    }
    const rid = await this.open();
    await storeSet(rid, key, value);
  }

  /** Deletes the key; a missing key is no error. */
  async remove(key: string): Promise<void> {
    const rid = await this.open();
    await storeDelete(rid, key);
  }

  /**
   * Calls back with the key's new value on every change, or with no value when the key was deleted.
   * The stop function may be called before the subscription exists; it then ends it as soon as it
   * does. Failures of opening or subscribing are swallowed.
   */
  subscribe(key: string, callback: (value?: unknown) => void): () => void {
    let stopped = false;
    let stopListening: (() => void) | null = null;
    this.open().then(
      () => {
        if (stopped) return;
        stopListening = onStoreChange((change) => {
          if (stopped || change.path !== this.file || change.key !== key) return;
          if (change.exists) callback(change.value);
          else callback();
        });
      },
      () => undefined,
    );
    return () => {
      stopped = true;
      stopListening?.();
      stopListening = null;
    };
  }
}

const isPath = (value: unknown): value is string => typeof value === 'string' && value !== '';

/** The owner's vault folder; the legacy key counts only for the owner it belongs to. */
export async function restoreVaultPath(prefs: DesktopPrefs, owner: string): Promise<string | null> {
  const own = await prefs.get(vaultPathKey(owner), null);
  if (isPath(own)) return own;
  const legacy = await prefs.get(desktopPrefKeys.vaultPath, null);
  if (!isPath(legacy)) return null;
  const legacyOwner = await prefs.get(desktopPrefKeys.legacyOwner, null);
  if (typeof legacyOwner !== 'string') {
    await prefs.set(desktopPrefKeys.legacyOwner, owner);
    return legacy;
  }
  return legacyOwner === owner ? legacy : null;
}

/** Remembers the owner's vault folder; the legacy key follows the owner it belongs to. */
export async function rememberVaultPath(prefs: DesktopPrefs, owner: string, path: string): Promise<void> {
  await prefs.set(vaultPathKey(owner), path);
  let legacyOwner = await prefs.get(desktopPrefKeys.legacyOwner, null);
  if (typeof legacyOwner !== 'string') {
    await prefs.set(desktopPrefKeys.legacyOwner, owner);
    legacyOwner = owner;
  }
  if (legacyOwner === owner) await prefs.set(desktopPrefKeys.vaultPath, path);
}
