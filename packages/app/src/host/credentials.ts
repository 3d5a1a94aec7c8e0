/**
 * Credentials of the page (the account session, the Yandex Disk token) in the desktop's protected
 * secret storage, through the host commands `secret_get`, `secret_set` and `secret_delete`; never in
 * "prefs.json". A value an earlier run left in the preference file is moved over once.
 *
 * Without a reachable secret storage the commands reject with the host's text; callers then keep
 * what they hold in memory only.
 */
import { invoke } from './bridge';
import { credentialPrefKeys } from './prefs';

export type CredentialName = 'auth.session' | 'sync.yandexToken';

/** What the move needs of the preference file. */
export interface LegacyCredentialSource {
  get(key: string, fallback?: unknown): Promise<unknown>;
  remove(key: string): Promise<void>;
}

function checkName(name: string): void {
  if (!credentialPrefKeys.includes(name)) throw new Error(`недопустимое имя секрета: ${name}`);
}

function decode(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

export class DesktopCredentials {
  /** `legacy`: the preference file that may still hold a value of an earlier run. */
  constructor(private readonly legacy: LegacyCredentialSource | null = null) {}

  /**
   * The stored value, or null. When the storage holds nothing but the preference file still does,
   * the value is written to the storage and then removed from the file; when the storage cannot take
   * it, the file is left as it was and the value is answered for this run.
   */
  async get(name: CredentialName): Promise<unknown> {
    checkName(name);
    const text = await invoke<string | null>('secret_get', { name });
    if (typeof text === 'string') return decode(text);
    if (!this.legacy) return null;
    const old = await this.legacy.get(name, null);
    if (old === null || old === undefined) return null;
    try {
      await this.set(name, old);
    } catch {
      return old;
    }
    await this.legacy.remove(name);
    return old;
  }

  /** Stores the value as JSON; null removes the entry. */
  async set(name: CredentialName, value: unknown): Promise<void> {
    checkName(name);
    if (value === null || value === undefined) {
      await this.remove(name);
      return;
    }
    await invoke('secret_set', { name, value: JSON.stringify(value) });
  }

  /** Removes the entry; a missing one is no failure. */
  async remove(name: CredentialName): Promise<void> {
    checkName(name);
    await invoke('secret_delete', { name });
  }
}
