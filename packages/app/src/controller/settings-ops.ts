/**
 * The controller's settings: small getters over its fields, and setters that change a field, store
 * its preference key and let the screens render again (an empty patch).
 */
import { isSystemFolder } from '../notes';
import { resolveLocale, type Locale } from '../i18n';
import { prefKeys, type AttachmentNamingPref, type AttachmentPlacement, type SearchModePref } from '../state';
import { ATTACHMENTS_FOLDER, checkVaultPath, isServicePath } from '../vault';
import type { AppController } from './controller';

/** What the settings use of the controller: its setting fields and a few operations. */
export type SettingsContext = Pick<
  AppController,
  | 'settings'
  | 'host'
  | 'vault'
  | 'getState'
  | 'patch'
  | 'openFolder'
  | 'persistPref'
  | 'toast'
  | 'strings'
>;

/**
 * The custom attachment folder text as a vault folder: "" when none is set, null when it may not be
 * used (outside the vault, climbing out with "..", or inside the service folder).
 */
export function customAttachmentFolder(text: string): string | null {
  const trimmed = text.trim();
  if (trimmed === '') return '';
  if (trimmed.startsWith('/') || trimmed.startsWith('\\')) return null;
  const segments = trimmed
    .replace(/\\/g, '/')
    .split('/')
    .filter((segment) => segment !== '' && segment !== '.');
  if (segments.length === 0 || segments.includes('..')) return null;
  const folder = segments.join('/');
  try {
    checkVaultPath(folder);
  } catch {
    return null;
  }
  return isServicePath(folder) ? null : folder;
}

/**
 * Where attachments go with the placement "custom": the custom folder, or "attachments" when none is
 * set (or the stored one may not be used). The path hint shows the same folder.
 */
export function customPlacementFolder(c: Pick<SettingsContext, 'settings'>): string {
  const folder = customAttachmentFolder(c.settings.attachmentFolder);
  return folder === null || folder === '' ? ATTACHMENTS_FOLDER : folder;
}

// ---- getters ----

export const attachmentPlacementValue = (c: SettingsContext): AttachmentPlacement => c.settings.attachmentPlacement;
export const attachmentNamingValue = (c: SettingsContext): AttachmentNamingPref => c.settings.attachmentNaming;
/** The custom folder as stored (trimmed); empty when unset or when the stored text may not be used. */
export const attachmentFolderValue = (c: SettingsContext): string =>
  customAttachmentFolder(c.settings.attachmentFolder) === null ? '' : c.settings.attachmentFolder.trim();
export const attachmentDownscaleValue = (c: SettingsContext): boolean => c.settings.attachmentDownscale;
export const attachmentFoldersShownValue = (c: SettingsContext): boolean => c.settings.attachmentFoldersShown;
export const subfolderNotesValue = (c: SettingsContext): boolean => c.settings.subfolderNotes;
export const searchModeValue = (c: SettingsContext): SearchModePref => c.settings.searchMode;
export const shareFlavour = (c: SettingsContext): 'telegram' | 'plain' => (c.settings.shareMarkdown ? 'telegram' : 'plain');

export function attachmentPathHint(c: SettingsContext): string {
  if (c.settings.attachmentPlacement === 'beside') return c.strings.attachments.besideHint;
  if (c.settings.attachmentPlacement === 'custom') return customPlacementFolder(c);
  return c.strings.attachments.sharedHint;
}

// ---- setters ----

type Mirrored = SettingsContext['settings'];

/**
 * Sets the field and stores its key, waiting for the write. A write that fails puts the field back
 * (unless a later change took it meanwhile), lets the screens show the old value again, says the
 * setting is not saved, and fails the setter. `apply` follows the field where more than the field
 * holds the setting (the open vault's search index).
 */
async function stored<K extends keyof Mirrored>(
  c: SettingsContext,
  field: K,
  value: Mirrored[K],
  key: string,
  apply?: (value: Mirrored[K]) => void,
): Promise<void> {
  const previous = c.settings[field];
  c.settings[field] = value;
  apply?.(value);
  try {
    await c.host.prefs.set(key, value);
  } catch (error) {
    if (c.settings[field] === value) {
      c.settings[field] = previous;
      apply?.(previous);
    }
    c.patch({});
    c.toast({ message: c.strings.errors.settingNotSaved });
    throw error;
  }
}

export async function setAttachmentPlacement(c: SettingsContext, value: AttachmentPlacement): Promise<void> {
  await stored(c, 'attachmentPlacement', value, prefKeys.attachmentPlacement);
  c.patch({});
}

export async function setAttachmentNaming(c: SettingsContext, value: AttachmentNamingPref): Promise<void> {
  await stored(c, 'attachmentNaming', value, prefKeys.attachmentNaming);
  c.patch({});
}

/** Answers false, says why and changes nothing for a folder outside the vault or in its service folder. */
export async function setAttachmentFolder(c: SettingsContext, value: string): Promise<boolean> {
  const trimmed = value.trim();
  if (customAttachmentFolder(trimmed) === null) {
    c.toast({ message: c.strings.attachments.folderRefused });
    return false;
  }
  await stored(c, 'attachmentFolder', trimmed, prefKeys.attachmentFolder);
  c.patch({});
  return true;
}

export async function setAttachmentDownscale(c: SettingsContext, value: boolean): Promise<void> {
  await stored(c, 'attachmentDownscale', value, prefKeys.attachmentDownscale);
  c.patch({});
}

export async function setAttachmentFoldersShown(c: SettingsContext, value: boolean): Promise<void> {
  await stored(c, 'attachmentFoldersShown', value, prefKeys.attachmentFoldersShown);
  const folder = c.getState().folder;
  if (!value && folder !== null && isSystemFolder(folder)) c.openFolder(null);
  else c.patch({});
}

export async function setSubfolderNotes(c: SettingsContext, value: boolean): Promise<void> {
  await stored(c, 'subfolderNotes', value, prefKeys.subfolderNotes);
  c.patch({});
}

/** The open vault's index switches at once; nothing is reindexed. */
export async function setSearchMode(c: SettingsContext, value: SearchModePref): Promise<void> {
  await stored(c, 'searchMode', value, prefKeys.searchMode, (mode) => c.vault?.index.setMode(mode));
  c.patch({});
}

export async function setShareMarkdown(c: SettingsContext, value: boolean): Promise<void> {
  await stored(c, 'shareMarkdown', value, prefKeys.shareMarkdown);
  c.patch({});
}

/** The screens switch at once; the key is stored in the background (a failure says the setting is not saved). */
export function setLocale(c: SettingsContext, locale: Locale): void {
  const value = resolveLocale(locale);
  c.patch({ locale: value });
  c.persistPref(prefKeys.locale, value);
}
