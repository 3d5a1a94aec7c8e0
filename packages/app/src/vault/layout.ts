/**
 * The vault layout: the one place that names the files and folders of the
 * service folder ".pernoka" and the top-level attachment folders. Every store
 * builds its service paths from here.
 */

/** The service folder at the top of the vault root. */
export const SERVICE_FOLDER = '.pernoka';

/** The note store's index snapshot (`StoreSnapshot`, version 1). */
export const STORE_INDEX_PATH = `${SERVICE_FOLDER}/index.json`;
/** Trashed notes, each named by its trash entry's id, "__" and the note's file name. */
export const TRASH_FOLDER = `${SERVICE_FOLDER}/trash`;
/** The trash index: a JSON list of trash entries. */
export const TRASH_INDEX_PATH = `${TRASH_FOLDER}/index.json`;
/** The rename journal of a rename in progress. */
export const RENAME_JOURNAL_PATH = `${SERVICE_FOLDER}/rename.journal.json`;
/** Temporary files of the atomic write and rename work folders. */
export const TMP_FOLDER = `${SERVICE_FOLDER}/tmp`;
/** One JSON list of versions per note. */
export const VERSIONS_FOLDER = `${SERVICE_FOLDER}/versions`;
/** One CRDT update log per note. */
export const CRDT_FOLDER = `${SERVICE_FOLDER}/crdt`;
/** The sync change queue (version 1). */
export const SYNC_QUEUE_PATH = `${SERVICE_FOLDER}/sync-queue.json`;
/** The sync engine's state (version 2). */
export const SYNC_STATE_PATH = `${SERVICE_FOLDER}/sync-state.json`;
/** Queued usage events (version 1). */
export const ANALYTICS_QUEUE_PATH = `${SERVICE_FOLDER}/analytics-queue.json`;
/** The vault password check record (version 1). */
export const CRYPTO_RECORD_PATH = `${SERVICE_FOLDER}/crypto.json`;

/** Name under which the sync service keeps the sealed path manifest (not a vault file). */
export const VAULT_MANIFEST_NAME = '.pernoka-manifest';

/** The top-level attachment kind folders. */
export const IMAGES_FOLDER = 'Images';
export const AUDIO_FOLDER = 'Audio';
export const OTHER_FILES_FOLDER = 'Other files';
/** A top-level attachment folder of the same standing as the kind folders. */
export const ATTACHMENTS_FOLDER = 'attachments';
/** The four system folders of the vault root. */
export const SYSTEM_FOLDERS: readonly string[] = Object.freeze([
  IMAGES_FOLDER,
  AUDIO_FOLDER,
  OTHER_FILES_FOLDER,
  ATTACHMENTS_FOLDER,
]);

/** The trashed file of a trash entry. */
export function trashPathFor(entryId: string, fileName: string): string {
  return `${TRASH_FOLDER}/${entryId}__${fileName}`;
}

/** The work folder of a rename with the given journal id. */
export function renameWorkFolderFor(journalId: string): string {
  return `${TMP_FOLDER}/rename-${journalId}`;
}

/** The version history file of a note. */
export function versionsPathFor(noteId: string): string {
  return `${VERSIONS_FOLDER}/${noteFileId(noteId)}.json`;
}

/** The CRDT update log of a note. */
export function crdtLogPathFor(noteId: string): string {
  return `${CRDT_FOLDER}/${noteFileId(noteId)}.bin`;
}

/**
 * A note id as a file name in the service folder. Ids come from front matter, so anything but
 * letters, digits, "_" and "-" is percent-encoded byte by byte: an id like "../../x" must never
 * name a file outside its folder. The ids the app makes itself pass unchanged.
 */
export function noteFileId(noteId: string): string {
  if (/^[A-Za-z0-9_-]+$/.test(noteId)) return noteId;
  let out = '';
  for (const byte of new TextEncoder().encode(noteId)) {
    const ch = String.fromCharCode(byte);
    out += /[A-Za-z0-9_-]/.test(ch) ? ch : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}
