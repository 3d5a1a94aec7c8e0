/**
 * A picked image as the data URL a feedback report carries: reduced first as attachments are (PNG,
 * JPEG and WebP over 2048 px on the longer side), the picked file itself when that gives nothing.
 */
import { downscaleImage, type ImageCodec } from '../../notes';
import { toBase64 } from '../../vault';

const CHUNK = 8192;

/** Standard base64 of the bytes, encoded in chunks (the result is the same as in one go). */
export function base64Of(bytes: Uint8Array): string {
  let out = '';
  // Chunks of a multiple of 3 bytes join without padding in between.
  const step = CHUNK - (CHUNK % 3);
  for (let offset = 0; offset < bytes.length; offset += step) out += toBase64(bytes.subarray(offset, offset + step));
  return out;
}

/** The data URL of the picked image; fails for a file that is no image. */
export async function screenshotDataUrl(file: File, codec?: ImageCodec | null): Promise<string> {
  if (!file.type.startsWith('image/')) throw new Error('not an image');
  // A file that only claims to be an image must decode as one.
  if (typeof createImageBitmap === 'function') (await createImageBitmap(file)).close();
  const reduced = await (codec === undefined ? downscaleImage(file) : downscaleImage(file, undefined, codec));
  const bytes = new Uint8Array(await (reduced ?? file).arrayBuffer());
  if (bytes.length === 0) throw new Error('empty image');
  return `data:${file.type};base64,${base64Of(bytes)}`;
}
