export { AppController } from './controller';
export type { AppToast, ControllerOptions, ToastSink } from './controller';
export type { AccountLink, ControllerSeams, EncryptedNotes, ExportFormat, FeedbackLink, NoteTransfer, SyncLink, SyncNowOptions } from './seams';
export { mapWriteError } from './write-errors';
export { quickNoteTitle } from './note-transfer';
export type { DroppedFile } from './note-transfer';
export { ERROR_CODE_LIMIT, LAST_OPENED_LIMIT, MAX_RENAME_STEPS, QUICK_NOTE_TITLE_LIMIT, VAULT_TICK_MS, exportMimeTypes, vaultRetryDelaysMs } from './constants';
export { GuardedStorage } from './guarded-storage';
export { NoteWrites } from './note-writes';
