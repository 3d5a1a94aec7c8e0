import { pluralEn } from '../plural';
import type { ErrorTexts } from '../types';

/** The error and status table, English. */
export const enErrors: ErrorTexts = {
  errors: {
    offline: 'Offline · everything is saved locally',
    syncFailed: 'Could not sync · Retry',
    cloudUnreachable: 'Could not reach the cloud · Retry',
    noSpace: 'The device is out of space. The note is kept in memory — free some space to write it to disk',
    folderUnavailable: 'The folder is unavailable. It may have been moved — please point to its new location',
    browserStorageUnavailable:
      'The browser refused storage for your notes — they will only last until you close the tab. Check private mode and site data permissions',
    vaultLooksEmpty:
      'The notes folder is empty right now, though it used to hold files. Nothing is being deleted from the cloud — check access to the folder',
    cloudSignInAgain: 'Your cloud session expired — sign in again to resume syncing',
    cloudSyncDisabled:
      'The cloud works in the Windows, macOS and Android apps — a browser has nowhere safe to keep the encryption key. Your notes stay on this device',
    syncNoBackend: 'Notes live on this device only — there is nothing to sync with. Pick a storage in settings',
    settingNotSaved: 'Could not save the setting — it will revert on restart',
    webdavAuth: 'The server did not accept the login or password',
    webdavUnreachable: 'The server is not responding · Retry',
    yandexTokenExpired: 'Please sign in to Yandex.Disk again',
    magicLinkExpired: 'This link is no longer valid. Send a new one?',
    mailFailed: 'The sign-in email could not be sent. Use Yandex ID or try again later',
    signInFailed: 'Could not sign in · Please try again',
    signInUnreachable: 'No connection to the service — check the internet and try signing in again',
    mailNotDelivered: (email) =>
      `The email was sent to ${email}. If it has not arrived, check Spam or send it again`,
    wrongPassword: 'That password did not work',
    tryLater: 'Try again in 30 seconds',
    fileCorrupted: 'Could not read the file. It is still on disk — you can open it in another editor',
    conflictMerged: 'Versions merged · History',
    conflictEncrypted: 'The note changed on two devices. Both versions are kept',
    imageInsertFailed: 'Could not insert the image · Retry',
    encryptFailed: 'Could not encrypt the note · Retry',
    vaultLocked: 'The vault is locked · Enter the password',
    deletedElsewhereKept: 'This note was deleted on another device, but changed here — kept',
    targetLooksIncomplete:
      'Many files that were in the sync storage are missing there now. Nothing is deleted here — the files are uploaded again',
    syncFolderUnavailable: 'The folder for the copy is unavailable — check that it is in place and can be opened. Nothing is sent or deleted meanwhile',
    importPartial: (imported, skipped) => `Imported ${imported} · Skipped ${skipped} — show`,
    linksUpdated: (n) => `Links updated: ${n}`,
    renamedTags: (n) => `Renamed in ${n} ${pluralEn(n, 'note', 'notes')}`,
    noteArchived: 'Note archived',
    noteTrashed: 'Note moved to trash',
    prefsUnreadable:
      'Could not read your settings — the app started with the default settings. A setting you change will be saved anew',
    exportFailed: (reason) => `Could not export: ${reason}`,
    importFailed: (reason) => `Could not import: ${reason}`,
    importTooLarge: (path) => `${path}: the file is over 200 MB, the import skips it`,
    importFolderUnreadable: (path, reason) => `${path}: the folder cannot be read, the import skips it (${reason})`,
  },
  actions: {
    undo: 'Undo',
    retry: 'Retry',
    history: 'History',
    show: 'Show',
    open: 'Open',
  },
  notes: {
    untitled: 'Untitled',
    encryptedPlaceholder: 'encrypted — contents are not searched',
    conflictSuffix: (device) => (device === '' || device == null ? '(conflict)' : `(conflict, device ${device})`),
    conflictPlaceSuffix: (place) => `(conflict, ${place})`,
  },
  empty: {
    list: 'It is quiet here',
    folder: 'This folder is empty',
    search: 'Nothing found',
    library: 'No folders yet',
    archive: 'The archive is empty',
    trash: 'The trash is empty',
  },
  sync: {
    synced: 'Synced',
    syncing: 'Syncing',
    offline: 'Offline',
    error: 'Could not sync',
  },
  storage: {
    title: 'Where notes are kept',
    appFolder: 'App folder',
    appFolderNote:
      'Plain .md files on the device. Writing goes through a temporary file, so a power failure does not damage a note',
    chooseFolder: 'Choose another folder',
    useAppFolder: 'Go back to the app folder',
    userFolder: 'Chosen folder',
    warningTitle: 'What to know about the chosen folder',
    stagedNote:
      'A note is written to a temporary file first and only then takes its place. That is nearly as safe as the app folder: the replacement happens in two steps, and a very rare power failure exactly between them can leave the note in its previous version',
    directNote:
      'This folder does not support renaming, so notes are written into it directly. If the power goes out exactly while a note is being written, that note may stay incomplete. Other notes are not affected',
    why: 'In return, other apps can see the chosen folder: the Yandex.Disk client, for example, syncs it by itself, without our cloud',
    chosen: (name) => `Notes are now in the “${name}” folder`,
    returned: 'Notes are back in the app folder',
    writeFailed: 'Could not write the note to disk. The text is still in the editor — please try again',
  },
};
