/** Attachment folders, file names, MIME types and image links. */
import { isImagePath } from '../../model';
import {
  ATTACHMENTS_FOLDER,
  AUDIO_FOLDER,
  IMAGES_FOLDER,
  OTHER_FILES_FOLDER,
  SYSTEM_FOLDERS,
  normalizeVaultPath,
} from '../../vault';
import { fileNameFromTitle } from '../naming';

export { ATTACHMENTS_FOLDER };

export type AttachmentKind = 'image' | 'audio' | 'other';
export type AttachmentNaming = 'hash' | 'original' | 'date-original';

export interface AttachmentFile {
  path: string;
  name: string;
  /** Bytes; 0 without a stat. */
  size: number;
  /** Milliseconds; 0 without a stat. */
  mtime: number;
}

/** A region of an image, each value a fraction of its width or height. */
export interface CropRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const attachmentKindFolders: Readonly<Record<AttachmentKind, string>> = Object.freeze({
  image: IMAGES_FOLDER,
  audio: AUDIO_FOLDER,
  other: OTHER_FILES_FOLDER,
});

const IMAGE_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'avif', 'heic', 'bmp']);
const AUDIO_EXTENSIONS = new Set(['mp3', 'ogg', 'opus', 'wav', 'm4a', 'aac', 'flac']);

/** A top-level "Images", "Audio", "Other files" or "attachments" folder (letter case as written). */
export function isSystemFolder(path: string): boolean {
  const normal = normalizeVaultPath(path);
  return normal !== '' && !normal.includes('/') && SYSTEM_FOLDERS.includes(normal);
}

/** The kind folder of a file extension (with or without its dot, any case). */
export function attachmentKindFolder(extension: string): string {
  const bare = (extension.startsWith('.') ? extension.slice(1) : extension).toLowerCase();
  if (IMAGE_EXTENSIONS.has(bare)) return IMAGES_FOLDER;
  if (AUDIO_EXTENSIONS.has(bare)) return AUDIO_FOLDER;
  return OTHER_FILES_FOLDER;
}

/** The name without its last extension; a name whose only dot comes first has none. */
export function stripExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(0, dot) : name;
}

/** The last extension with its dot, or the empty text. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot) : '';
}

/** The file name of a new attachment under a naming mode. */
export function attachmentFileName(
  naming: AttachmentNaming,
  date: string,
  hash: string,
  sourceName: string,
  extension: string,
): string {
  const ext = (extension === '' || extension.startsWith('.') ? extension : `.${extension}`).toLowerCase();
  if (naming === 'hash') return `${date}_${hash}${ext}`;
  const base = fileNameFromTitle(stripExtension(sourceName));
  return naming === 'original' ? `${base}${ext}` : `${date}_${base}${ext}`;
}

const HASH_NAME = /^\d{4}-\d{2}-\d{2}_[0-9a-f]{6}(?: \d+)?(?:\.[^./]*)?$/;

/** A name given by the "hash" naming: other notes may link the same file for the same content. */
export function isHashNamedAttachment(name: string): boolean {
  return HASH_NAME.test(name);
}

function beforeQueryAndAnchor(target: string): string {
  const q = target.indexOf('?');
  const beforeQuery = q < 0 ? target : target.slice(0, q);
  const h = beforeQuery.indexOf('#');
  return h < 0 ? beforeQuery : beforeQuery.slice(0, h);
}

export function isImageAttachment(target: string): boolean {
  return isImagePath(beforeQueryAndAnchor(target));
}

const MIME_TYPES: Readonly<Record<string, string>> = Object.freeze({
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  svg: 'image/svg+xml',
  bmp: 'image/bmp',
  avif: 'image/avif',
  heic: 'image/heic',
  mp3: 'audio/mpeg',
  ogg: 'audio/ogg',
  opus: 'audio/ogg',
  wav: 'audio/wav',
  m4a: 'audio/mp4',
  aac: 'audio/aac',
  flac: 'audio/flac',
  pdf: 'application/pdf',
});

export function mimeTypeOf(path: string): string {
  const dot = path.lastIndexOf('.');
  if (dot <= 0) return 'application/octet-stream';
  return MIME_TYPES[path.slice(dot + 1).toLowerCase()] ?? 'application/octet-stream';
}
