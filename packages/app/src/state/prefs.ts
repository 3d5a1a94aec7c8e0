/**
 * The controller's keys in "prefs.json" (beside the host's own keys), with their defaults. A key is
 * read with a default: an absent key gives the default, a stored value (null included) is taken as
 * stored. Checked keys keep the controller's default when the stored value is not one of theirs.
 */

export const prefKeys = {
  locale: 'locale',
  attachmentPlacement: 'attachments.placement',
  attachmentNaming: 'attachments.naming',
  attachmentFolder: 'attachments.folder',
  attachmentDownscale: 'attachments.downscale',
  attachmentFoldersShown: 'attachments.showFolders',
  subfolderNotes: 'list.subfolderNotes',
  searchMode: 'search.mode',
  shareMarkdown: 'share.markdown',
  sort: 'list.sort',
  recent: 'search.recent',
  lastOpened: 'search.lastOpened',
  backend: 'sync.backend',
  /** The WebDAV target's address and login ({url, user}); its password is never stored. */
  webdav: 'sync.webdav',
  installedAt: 'app.installedAt',
  feedbackPromptedAt: 'feedback.promptedAt',
  feedbackDismissedAt: 'feedback.dismissedAt',
  autoLock: 'security.autoLockMinutes',
  unlockGuard: 'security.unlockGuard',
  account: 'account',
  /** A credential: kept in the system's protected storage under this name, never in "prefs.json". */
  yandexToken: 'sync.yandexToken',
  encryptNewNotes: 'security.encryptNewNotes',
  biometrics: 'security.biometrics',
  onboarded: 'onboarded',
} as const;

export type PrefProperty = keyof typeof prefKeys;

/** Keys whose values live in the protected credential storage instead of the preference file. */
export const credentialPrefs: readonly PrefProperty[] = Object.freeze(['yandexToken'] as const);

export const attachmentPlacements = ['shared', 'beside', 'custom'] as const;
export const attachmentNamings = ['hash', 'original', 'date-original'] as const;
export const searchModes = ['speed', 'memory'] as const;

export type AttachmentPlacement = (typeof attachmentPlacements)[number];
export type AttachmentNamingPref = (typeof attachmentNamings)[number];
export type SearchModePref = (typeof searchModes)[number];

/** The allowed values of the checked keys. */
export const checkedPrefValues = {
  attachmentPlacement: attachmentPlacements,
  attachmentNaming: attachmentNamings,
  searchMode: searchModes,
} as const;

/** The value when it is one of the allowed ones, else the fallback. */
export function checkedValue<T extends string>(allowed: readonly T[], value: unknown, fallback: T): T {
  return typeof value === 'string' && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

/** The controller's defaults for the settings it mirrors from preferences. */
export const settingDefaults = {
  attachmentPlacement: 'shared' as AttachmentPlacement,
  attachmentNaming: 'hash' as AttachmentNamingPref,
  attachmentFolder: '',
  attachmentDownscale: true,
  attachmentFoldersShown: true,
  subfolderNotes: false,
  shareMarkdown: true,
  searchMode: 'speed' as SearchModePref,
  autoLockMinutes: 10 as number | null,
  encryptNewNotes: false,
};

export type MirroredSettings = typeof settingDefaults;

/** The preferences boot reads at once, each with the default it is read with. */
export const bootPrefReads = [
  ['sort', {}],
  ['recent', []],
  ['lastOpened', []],
  ['account', null],
  ['autoLock', 10],
  ['onboarded', false],
  ['unlockGuard', null],
  ['encryptNewNotes', false],
  ['locale', null],
  ['attachmentPlacement', null],
  ['attachmentNaming', null],
  ['attachmentFolder', ''],
  ['attachmentDownscale', true],
  ['attachmentFoldersShown', true],
  ['subfolderNotes', false],
  ['searchMode', 'speed'],
  ['shareMarkdown', true],
] as const satisfies readonly (readonly [PrefProperty, unknown])[];

export type BootPrefProperty = (typeof bootPrefReads)[number][0];
