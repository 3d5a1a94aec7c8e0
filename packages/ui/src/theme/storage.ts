// The appearance record in the web view's local storage, apart from the host's preference file.
import { defaultAppearance, sanitizeAppearance, type AppearanceSettings } from './appearance';

export const appearanceStorageKey = 'pernoka.appearance';

/** The part of the Storage interface the appearance record needs. */
export interface AppearanceStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function pageStorage(): AppearanceStorage | undefined {
  try {
    return typeof localStorage === 'undefined' ? undefined : localStorage;
  } catch {
    // Reading localStorage itself throws where storage is disabled.
    return undefined;
  }
}

function defaults(): AppearanceSettings {
  return sanitizeAppearance(defaultAppearance);
}

/** The stored record, sanitized; the defaults when there is none or it cannot be read. */
export function loadAppearance(storage?: AppearanceStorage): AppearanceSettings {
  const store = storage ?? pageStorage();
  if (!store) return defaults();
  try {
    const text = store.getItem(appearanceStorageKey);
    if (!text) return defaults();
    return sanitizeAppearance(JSON.parse(text));
  } catch {
    return defaults();
  }
}

/** Writes the record; a full or disabled storage is ignored (the record in memory stays current). */
export function saveAppearance(settings: AppearanceSettings, storage?: AppearanceStorage): void {
  const store = storage ?? pageStorage();
  if (!store) return;
  try {
    store.setItem(appearanceStorageKey, JSON.stringify(settings));
  } catch {
    // Nothing to report: the page keeps working with the record in memory.
  }
}
