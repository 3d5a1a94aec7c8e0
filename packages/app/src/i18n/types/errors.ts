import type { CountText } from './common';

// ---------------------------------------------------------------------------------------------------------
// Error and status table: six groups.
// ---------------------------------------------------------------------------------------------------------

export interface ErrorGroup {
  readonly offline: string;
  readonly syncFailed: string;
  readonly cloudUnreachable: string;
  readonly noSpace: string;
  readonly folderUnavailable: string;
  readonly browserStorageUnavailable: string;
  readonly vaultLooksEmpty: string;
  readonly cloudSignInAgain: string;
  readonly cloudSyncDisabled: string;
  readonly syncNoBackend: string;
  readonly settingNotSaved: string;
  readonly webdavAuth: string;
  readonly webdavUnreachable: string;
  readonly yandexTokenExpired: string;
  readonly magicLinkExpired: string;
  readonly mailFailed: string;
  /** A sign-in that failed at the service or for a reason of its own. */
  readonly signInFailed: string;
  /** A sign-in whose request got no answer at all (no network, the service unreachable). */
  readonly signInUnreachable: string;
  readonly mailNotDelivered: (email: string) => string;
  readonly wrongPassword: string;
  readonly tryLater: string;
  readonly fileCorrupted: string;
  readonly conflictMerged: string;
  readonly conflictEncrypted: string;
  readonly imageInsertFailed: string;
  readonly encryptFailed: string;
  readonly vaultLocked: string;
  readonly deletedElsewhereKept: string;
  /** The sync target lacks most of what was synchronised, or could not be listed whole: nothing is removed here. */
  readonly targetLooksIncomplete: string;
  /** The sync copy's folder cannot be listed (removed, unmounted, no permission): the run stops. */
  readonly syncFolderUnavailable: string;
  readonly importPartial: (imported: number, skipped: number) => string;
  readonly linksUpdated: CountText;
  readonly renamedTags: CountText;
  readonly noteArchived: string;
  readonly noteTrashed: string;
  /**
   * Added for the controller: the preference file could not be read at boot, so the application
   * started with the default preferences instead of staying on an empty window.
   */
  readonly prefsUnreadable: string;
  /** An export that failed in rendering, printing or saving, with the reason (the host's error text). */
  readonly exportFailed: (reason: string) => string;
  /** A quick import (a file opened from the system, dropped notes) that wrote nothing or failed, with the import's error. */
  readonly importFailed: (reason: string) => string;
  /** A file of a picked folder left out of an import, unread, for its size. */
  readonly importTooLarge: (path: string) => string;
  /** A folder inside a picked folder that could not be read (no permission, a damaged disk): left out of the import, with the system's reason. */
  readonly importFolderUnreadable: (path: string, reason: string) => string;
}

export interface ActionGroup {
  readonly undo: string;
  readonly retry: string;
  readonly history: string;
  readonly show: string;
  readonly open: string;
}

export interface GeneratedNoteGroup {
  readonly untitled: string;
  readonly encryptedPlaceholder: string;
  /** The empty device name gives the short form; any other name, blanks included, the long form. */
  readonly conflictSuffix: (device: string) => string;
  readonly conflictPlaceSuffix: (place: string) => string;
}

export interface EmptyGroup {
  readonly list: string;
  readonly folder: string;
  readonly search: string;
  readonly library: string;
  readonly archive: string;
  readonly trash: string;
}

export interface SyncStateGroup {
  readonly synced: string;
  readonly syncing: string;
  readonly offline: string;
  readonly error: string;
}

export interface StorageGroup {
  readonly title: string;
  readonly appFolder: string;
  readonly appFolderNote: string;
  readonly chooseFolder: string;
  readonly useAppFolder: string;
  readonly userFolder: string;
  readonly warningTitle: string;
  readonly stagedNote: string;
  readonly directNote: string;
  readonly why: string;
  readonly chosen: (name: string) => string;
  readonly returned: string;
  /**
   * Added for the controller: a note or service file could not be written. `mapWriteError` used the
   * read message `errors.fileCorrupted` for unknown write failures; this is the text it uses instead.
   */
  readonly writeFailed: string;
}

/** The table `errorTextsFor` answers. */
export interface ErrorTexts {
  readonly errors: ErrorGroup;
  readonly actions: ActionGroup;
  readonly notes: GeneratedNoteGroup;
  readonly empty: EmptyGroup;
  readonly sync: SyncStateGroup;
  readonly storage: StorageGroup;
}
