/** Fixed values of the controller. */

/** Delays of the retries of a vault folder that cannot be read; none after the fifth. */
export const vaultRetryDelaysMs: readonly number[] = Object.freeze([500, 1500, 4000, 10000, 30000]);

/** The automatic renames and the auto-lock are checked this often while a vault is open. */
export const VAULT_TICK_MS = 1000;

/** How long an import's own changes wait at most before the lists take them, all at once. */
export const HELD_REFRESH_MS = 1500;

/** Most renames a save follows to the note's current path. */
export const MAX_RENAME_STEPS = 8;

/** A quick note's title keeps at most this many characters of its first line. */
export const QUICK_NOTE_TITLE_LIMIT = 60;

/** Entries of `lastOpened` and of the remembered error codes. */
export const LAST_OPENED_LIMIT = 5;
export { ERROR_CODE_LIMIT } from '../feedback/report';

export const exportMimeTypes = Object.freeze({
  md: 'text/markdown',
  html: 'text/html',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
});
