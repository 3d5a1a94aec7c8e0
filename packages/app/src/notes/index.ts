export { NoteStore } from './store';
export type {
  ChangeListener,
  CreateOptions,
  FolderDeleteMode,
  FolderDeleteResult,
  FolderMoveResult,
  FolderNode,
  NoteStoreOptions,
  PathMove,
  RenameJournal,
  RenameResult,
  RenameRewrite,
  RenameStep,
  ServiceMeta,
  StoreSnapshot,
  TrashEntry,
  UndoRecord,
  WriteOptions,
} from './types';
export {
  NAME_EXHAUSTED_TEXT,
  fileNameFromTitle,
  noteIdForPath,
  pathKey,
  uniqueName,
  uniqueNameAsync,
} from './naming';
export { stampFrontmatter, isoTime } from './record';
export { rewriteMarkdownLinks, rewriteWikiLinks } from './links';
export {
  JOURNAL_STUCK_TEXT,
  readRenameJournal,
  removeRenameWork,
  renameWithLinks,
  replayRenameJournal,
  rollbackRenameJournal,
} from './journal';
export { TARGET_TAKEN_TEXT } from './renames';
export { TRASH_RETENTION_MS } from './trash';
export { STALE_TEMPORARY_MS } from './temporaries';
export { VersionStore, MAX_VERSIONS, versionFileId } from './versions';
export type { NoteVersion } from './versions';
export {
  attachmentKindFolders,
  attachmentKindFolder,
  attachmentFileName,
  extensionOf,
  isHashNamedAttachment,
  isImageAttachment,
  isSystemFolder,
  mimeTypeOf,
  stripExtension,
} from './attachments/names';
export type { AttachmentFile, AttachmentKind, AttachmentNaming, CropRect } from './attachments/names';
export { attachmentMarkdown } from './attachments/store-ops';
export type { AddAttachmentOptions, StoredAttachment } from './attachments/store-ops';
export { AttachmentUrlCache, pathFromFolder } from './attachments/url-cache';
export {
  CROP_QUALITY,
  DOWNSCALE_LONGEST_SIDE,
  DOWNSCALE_QUALITY,
  browserImageCodec,
  cropImage,
  downscaleImage,
} from './attachments/image';
export type { DecodedImage, DrawRequest, ImageCodec } from './attachments/image';
