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

/** The name under which older versions of the app wrote the note's history, or null when it is the same. */
export function legacyVersionsPathFor(noteId: string): string | null {
  const legacy = legacyNoteFileId(noteId);
  return legacy === noteFileId(noteId) ? null : `${VERSIONS_FOLDER}/${legacy}.json`;
}

/** The name under which older versions of the app wrote the note's CRDT log, or null when it is the same. */
export function legacyCrdtLogPathFor(noteId: string): string | null {
  const legacy = legacyNoteFileId(noteId);
  return legacy === noteFileId(noteId) ? null : `${CRDT_FOLDER}/${legacy}.bin`;
}

/** Every service file of a note under both names of its id: its history and its CRDT log. */
export function noteServiceFiles(noteId: string): string[] {
  const out = [versionsPathFor(noteId), crdtLogPathFor(noteId)];
  for (const legacy of [legacyVersionsPathFor(noteId), legacyCrdtLogPathFor(noteId)]) if (legacy !== null) out.push(legacy);
  return out;
}

/** Longest id kept as it is, in UTF-8 bytes: a file name of 255 bytes with room for ".json". */
const MAX_ID_NAME_BYTES = 250;

/**
 * Whether the id is one safe file name segment: not empty, not "." or "..", no "/" or "\", no
 * control character, no ":" (the page's path check refuses it), no "%" (so that no kept id can equal
 * the encoded form of another), and within the name length limit.
 */
function isSafeIdSegment(noteId: string): boolean {
  if (noteId === '' || noteId === '.' || noteId === '..') return false;
  if (/[/\\:%\u0000-\u001f\u007f]/.test(noteId)) return false;
  // A lone surrogate half has no UTF-8 form of its own.
  if (/[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/.test(noteId)) return false;
  return new TextEncoder().encode(noteId).length <= MAX_ID_NAME_BYTES;
}

/**
 * A note id as a file name in the service folder. Every device of the vault names a note's files by
 * its id, so an id that is one safe file name segment is used as it is (dots, blanks and Cyrillic
 * letters included). Ids come from front matter, so any other id is percent-encoded byte by byte:
 * an id like "../../x" must never name a file outside its folder.
 */
export function noteFileId(noteId: string): string {
  return isSafeIdSegment(noteId) ? noteId : legacyNoteFileId(noteId);
}

/** The earlier naming: everything but letters, digits, "_" and "-" percent-encoded. */
export function legacyNoteFileId(noteId: string): string {
  if (/^[A-Za-z0-9_-]+$/.test(noteId)) return noteId;
  let out = '';
  for (const byte of new TextEncoder().encode(noteId)) {
    const ch = String.fromCharCode(byte);
    out += /[A-Za-z0-9_-]/.test(ch) ? ch : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return out;
}
