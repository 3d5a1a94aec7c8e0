/**
 * The note's local pictures on its page: each image or embed the note shows that is found in the
 * vault, as the address the page loads it from. The print view loads them from the vault through
 * the host's asset scheme; a page saved as one HTML file carries them inside as data URLs (a file
 * the page names beside it would not travel with it).
 */
import { assetUrlOf } from '../host/media';
import { toBase64, type VaultStorage } from '../vault';
import { mimeTypeOf } from '../notes/attachments/names';
import { VaultFiles, noteReferences, referencedFile } from './note-files';
import type { HtmlPageOptions } from './html-page';
import { safeImageSrc } from './safe-urls';

/** What the page's pictures are read from: the vault, and the host path of a vault file where there is one. */
export type PageImageSource = Pick<VaultStorage, 'list' | 'read'> & { absolute?: (path: string) => string | null };

export type PageImageMode = 'inline' | 'asset';

/** A data URL of a picture, or null for a kind the page may not show (an SVG, a HEIC). */
function dataUrlOf(path: string, bytes: Uint8Array): string | null {
  const url = `data:${mimeTypeOf(path)};base64,${toBase64(bytes)}`;
  return safeImageSrc(url) === '' ? null : url;
}

/**
 * The `localUrl` of the note's page: pictures in the way the mode asks for ("asset" falls back to
 * "inline" where the storage has no host paths); links and pictures that name no vault file stay
 * as written.
 */
export async function pageImageUrls(
  note: { path: string; body: string },
  source: PageImageSource,
  mode: PageImageMode,
): Promise<HtmlPageOptions['localUrl']> {
  const images = [...new Set(noteReferences(note.body).filter((ref) => ref.kind === 'image').map((ref) => ref.value.trim()))];
  if (images.length === 0) return undefined;
  const files = await VaultFiles.list(source);
  const folder = note.path.includes('/') ? note.path.slice(0, note.path.lastIndexOf('/')) : '';
  const urls = new Map<string, string>();
  for (const value of images) {
    const path = referencedFile(files, { kind: 'image', value }, folder);
    if (path === null) continue;
    const absolute = mode === 'asset' ? (source.absolute?.(path) ?? null) : null;
    if (absolute !== null) {
      urls.set(value, assetUrlOf(absolute));
      continue;
    }
    const bytes = await source.read(path).catch(() => null);
    const url = bytes === null ? null : dataUrlOf(path, bytes);
    if (url !== null) urls.set(value, url);
  }
  return (target, kind) => (kind === 'image' ? urls.get(target) : undefined);
}
