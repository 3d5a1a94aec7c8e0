/** The preferences boot reads, each with its default; a value of the wrong kind reads as the default. */
import type { PrefStore } from '../boot/host-types';
import {
  bootPrefReads,
  checkedValue,
  checkedPrefValues,
  prefKeys,
  settingDefaults,
  type AccountInfo,
  type BootPrefProperty,
  type SortMode,
} from '../state';

export interface BootPrefs {
  sort: Record<string, SortMode>;
  recent: string[];
  lastOpened: string[];
  account: AccountInfo | null;
  autoLock: number | null;
  onboarded: boolean;
  unlockGuard: unknown;
  encryptNewNotes: boolean;
  locale: unknown;
  attachmentPlacement: typeof settingDefaults.attachmentPlacement;
  attachmentNaming: typeof settingDefaults.attachmentNaming;
  attachmentFolder: string;
  attachmentDownscale: boolean;
  attachmentFoldersShown: boolean;
  subfolderNotes: boolean;
  searchMode: typeof settingDefaults.searchMode;
  shareMarkdown: boolean;
}

const sortModes: readonly SortMode[] = ['updated', 'created', 'title', 'manual'];

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

const texts = (value: unknown, fallback: string[]): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : fallback;

const bool = (value: unknown, fallback: boolean): boolean => (typeof value === 'boolean' ? value : fallback);

function sortMap(value: unknown): Record<string, SortMode> {
  if (!isRecord(value)) return {};
  const out: Record<string, SortMode> = {};
  for (const [folder, mode] of Object.entries(value)) {
    if (typeof mode === 'string' && (sortModes as readonly string[]).includes(mode)) out[folder] = mode as SortMode;
  }
  return out;
}

function account(value: unknown): AccountInfo | null {
  if (!isRecord(value) || typeof value.email !== 'string') return null;
  return { email: value.email, marketingOptIn: value.marketingOptIn === true, analyticsOptIn: value.analyticsOptIn === true };
}

function autoLock(value: unknown): number | null {
  if (value === null) return null;
  return typeof value === 'number' && Number.isFinite(value) && value >= 0 ? value : settingDefaults.autoLockMinutes;
}

/** Each boot preference in a request of its own; a read that fails gives its default. */
function readOneByOne(prefs: PrefStore, fail: () => void): Promise<(readonly [BootPrefProperty, unknown])[]> {
  return Promise.all(
    bootPrefReads.map(async ([property, fallback]) => {
      try {
        return [property, await prefs.get(prefKeys[property], fallback)] as const;
      } catch {
        fail();
        return [property, fallback] as const;
      }
    }),
  );
}

/**
 * Reads the boot preferences at once. A read that fails gives its default, and `failed` tells the
 * caller to say that the application runs with default settings.
 */
export async function readBootPrefs(prefs: PrefStore): Promise<{ values: BootPrefs; failed: boolean }> {
  let failed = false;
  // In one request where the store can: the page's start waits for these.
  const stored = prefs.getMany ? await prefs.getMany(bootPrefReads.map(([property]) => prefKeys[property])).catch(() => null) : null;
  const raw = Object.fromEntries(
    stored !== null
      ? bootPrefReads.map(([property, fallback]) => [property, stored.has(prefKeys[property]) ? stored.get(prefKeys[property]) : fallback] as const)
      : await readOneByOne(prefs, () => (failed = true)),
  ) as Record<BootPrefProperty, unknown>;
  const values: BootPrefs = {
    sort: sortMap(raw.sort),
    recent: texts(raw.recent, []),
    lastOpened: texts(raw.lastOpened, []),
    account: account(raw.account),
    autoLock: autoLock(raw.autoLock),
    onboarded: bool(raw.onboarded, false),
    unlockGuard: raw.unlockGuard,
    encryptNewNotes: bool(raw.encryptNewNotes, settingDefaults.encryptNewNotes),
    locale: raw.locale,
    attachmentPlacement: checkedValue(checkedPrefValues.attachmentPlacement, raw.attachmentPlacement, settingDefaults.attachmentPlacement),
    attachmentNaming: checkedValue(checkedPrefValues.attachmentNaming, raw.attachmentNaming, settingDefaults.attachmentNaming),
    attachmentFolder: typeof raw.attachmentFolder === 'string' ? raw.attachmentFolder : settingDefaults.attachmentFolder,
    attachmentDownscale: bool(raw.attachmentDownscale, settingDefaults.attachmentDownscale),
    attachmentFoldersShown: bool(raw.attachmentFoldersShown, settingDefaults.attachmentFoldersShown),
    subfolderNotes: bool(raw.subfolderNotes, settingDefaults.subfolderNotes),
    searchMode: checkedValue(checkedPrefValues.searchMode, raw.searchMode, settingDefaults.searchMode),
    shareMarkdown: bool(raw.shareMarkdown, settingDefaults.shareMarkdown),
  };
  return { values, failed };
}
