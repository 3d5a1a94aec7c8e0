/** Attachments of notes: inserting a file, cropping an image, showing and opening a vault file. */
import {
  DOWNSCALE_LONGEST_SIDE,
  attachmentKindFolder,
  browserImageCodec,
  cropImage,
  downscaleImage,
  mimeTypeOf,
  type CropRect,
  type ImageCodec,
  type StoredAttachment,
} from '../notes';
import { isAttachmentPath, parentPathOf } from '../vault';
import type { AppController } from './controller';
import { customPlacementFolder } from './settings-ops';

/** What the attachment operations use of the controller. */
export type AttachmentContext = Pick<
  AppController,
  | 'vault'
  | 'writes'
  | 'refresh'
  | 'toast'
  | 'strings'
  | 'host'
  | 'options'
  | 'settings'
>;

/** The file a screen hands over (a browser `File` has this shape). */
export interface InsertedFile {
  readonly name: string;
  arrayBuffer(): Promise<ArrayBuffer>;
}

const DEFAULT_EXTENSION = 'png';

function codecOf(c: AttachmentContext): ImageCodec | null {
  return c.options.imageCodec === undefined ? browserImageCodec() : c.options.imageCodec;
}

/** The part of the name after its last "."; a name without one, or whose only "." comes first, gives "png". */
export function insertedExtension(name: string): string {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot + 1) : DEFAULT_EXTENSION;
}

/** The folder a new attachment goes to under the placement setting. */
export function attachmentTargetFolder(c: AttachmentContext, extension: string, notePath: string | null): string {
  if (c.settings.attachmentPlacement === 'beside' && notePath !== null) return parentPathOf(notePath);
  if (c.settings.attachmentPlacement === 'custom') return customPlacementFolder(c);
  return attachmentKindFolder(extension);
}

/**
 * Stores the file as an attachment (an image scaled down first when that is on) and answers its path
 * and the Markdown that links it. The new file is not queued for sync: the next run finds it.
 */
export async function attachImage(
  c: AttachmentContext,
  file: InsertedFile,
  notePath: string | null = null,
): Promise<StoredAttachment | null> {
  try {
    const store = c.vault;
    if (store === null) throw new Error('no vault');
    let source: InsertedFile = file;
    if (c.settings.attachmentDownscale && typeof File === 'function' && file instanceof File) {
      source = (await downscaleImage(file, DOWNSCALE_LONGEST_SIDE, codecOf(c))) ?? file;
    }
    const bytes = new Uint8Array(await source.arrayBuffer());
    const extension = insertedExtension(file.name);
    const folder = attachmentTargetFolder(c, extension, notePath);
    const options = { folder, naming: c.settings.attachmentNaming, ...(file.name !== '' ? { originalName: file.name } : {}) };
    const stored = await c.writes.track(() => store.addAttachment(bytes, extension, options));
    await c.refresh();
    return stored;
  } catch (error) {
    console.error('[pernoka] attachment insert failed', error);
    c.toast({ message: c.strings.errors.imageInsertFailed });
    return null;
  }
}

/**
 * Crops the image to the rectangle. A file named by its content hash (other notes may link it) keeps
 * its content and the crop becomes a new file beside it; any other file is replaced. Answers where the
 * crop is, so the note can link it, or null when nothing was cropped.
 */
export async function cropAttachment(c: AttachmentContext, path: string, rect: CropRect): Promise<StoredAttachment | null> {
  const store = c.vault;
  if (store === null) {
    c.toast({ message: c.strings.errors.folderUnavailable });
    return null;
  }
  try {
    const bytes = await store.storage.read(path);
    const cropped = bytes === null ? null : await cropImage(bytes, path, rect, codecOf(c));
    if (cropped !== null) {
      const stored = await c.writes.track(() => store.saveCroppedAttachment(path, cropped));
      await c.refresh();
      return stored;
    }
  } catch (error) {
    console.error('[pernoka] crop failed', error);
  }
  c.toast({ message: c.strings.attachments.cropFailed });
  return null;
}

/** An object URL of the file's bytes, typed by its name; the caller revokes it. */
export async function attachmentUrl(c: AttachmentContext, path: string): Promise<string | null> {
  let bytes: Uint8Array | null = null;
  try {
    bytes = (await c.vault?.storage.read(path)) ?? null;
  } catch {
    bytes = null;
  }
  if (bytes === null) {
    c.toast({ message: c.strings.attachments.openFailed });
    return null;
  }
  return URL.createObjectURL(new Blob([bytes.slice()], { type: mimeTypeOf(path) }));
}

/** Hands the file to the system's handler; a type that is never opened that way, or a failure, is said so. */
export async function openAttachmentFile(c: AttachmentContext, path: string): Promise<boolean> {
  const opened = await c.host.openAttachment(path).catch(() => false);
  if (opened) return true;
  c.toast({ message: isAttachmentPath(path) ? c.strings.attachments.openFailed : c.strings.attachments.openRefused });
  return false;
}
