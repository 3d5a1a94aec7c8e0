/** Cropping an image in place and scaling a large one down before it is stored. */
import type { CropRect } from './names';

export const CROP_QUALITY = 0.92;
export const DOWNSCALE_QUALITY = 0.9;
export const DOWNSCALE_LONGEST_SIDE = 2048;

/** A decoded image; `close` frees it. */
export interface DecodedImage {
  readonly width: number;
  readonly height: number;
  close(): void;
}

/** A source region of the image drawn onto a canvas of the target size. */
export interface DrawRequest {
  sx: number;
  sy: number;
  sw: number;
  sh: number;
  width: number;
  height: number;
  type: string;
  quality: number;
}

/** Decoding and drawing of images: the web view's own, or another one given by the caller (tests do). */
export interface ImageCodec {
  decode(bytes: Uint8Array, type: string): Promise<DecodedImage>;
  /** The encoded picture, or null when no drawing context could be had. */
  draw(image: DecodedImage, request: DrawRequest): Promise<Uint8Array | null>;
}

const TYPES: Readonly<Record<string, string>> = Object.freeze({
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  webp: 'image/webp',
});
const HANDLED = new Set(Object.values(TYPES));

function typeFromName(name: string): string | null {
  const dot = name.lastIndexOf('.');
  return dot < 0 ? null : (TYPES[name.slice(dot + 1).toLowerCase()] ?? null);
}

interface BrowserImage extends DecodedImage {
  bitmap: ImageBitmap;
}

/** The web view's codec: bitmap decoding and off-screen canvases; null where either is missing. */
export function browserImageCodec(): ImageCodec | null {
  if (typeof createImageBitmap !== 'function' || typeof OffscreenCanvas !== 'function') return null;
  return {
    async decode(bytes, type) {
      const bitmap = await createImageBitmap(new Blob([bytes.slice()], { type }));
      return { bitmap, width: bitmap.width, height: bitmap.height, close: () => bitmap.close() } as BrowserImage;
    },
    async draw(image, request) {
      const canvas = new OffscreenCanvas(request.width, request.height);
      const context = canvas.getContext('2d');
      if (context === null) return null;
      const { bitmap } = image as BrowserImage;
      context.drawImage(bitmap, request.sx, request.sy, request.sw, request.sh, 0, 0, request.width, request.height);
      const blob = await canvas.convertToBlob({ type: request.type, quality: request.quality });
      return new Uint8Array(await blob.arrayBuffer());
    },
  };
}

/**
 * The region of the image (fractions of its size) as a new image of the same
 * type; null for a type other than PNG, JPEG and WebP, an empty rectangle, a
 * web view that cannot do it, or any failure.
 */
export async function cropImage(
  bytes: Uint8Array,
  path: string,
  rect: CropRect,
  codec: ImageCodec | null = browserImageCodec(),
): Promise<Uint8Array | null> {
  const type = typeFromName(path);
  if (type === null || !(rect.width > 0) || !(rect.height > 0) || codec === null) return null;
  let image: DecodedImage | null = null;
  try {
    image = await codec.decode(bytes, type);
    const width = Math.max(1, Math.round(rect.width * image.width));
    const height = Math.max(1, Math.round(rect.height * image.height));
    const sx = Math.round(rect.x * image.width);
    const sy = Math.round(rect.y * image.height);
    return await codec.draw(image, { sx, sy, sw: width, sh: height, width, height, type, quality: CROP_QUALITY });
  } catch {
    return null;
  } finally {
    image?.close();
  }
}

/**
 * The image scaled so that its longer side is the limit, when it is larger and
 * the result is smaller in bytes; otherwise null (the caller keeps its file).
 */
export async function downscaleImage(
  file: File,
  longestSide: number = DOWNSCALE_LONGEST_SIDE,
  codec: ImageCodec | null = browserImageCodec(),
): Promise<File | null> {
  const type = file.type !== '' ? file.type : typeFromName(file.name);
  if (type === null || !HANDLED.has(type) || codec === null) return null;
  let image: DecodedImage | null = null;
  try {
    image = await codec.decode(new Uint8Array(await file.arrayBuffer()), type);
    const longer = Math.max(image.width, image.height);
    if (longer <= longestSide) return null;
    const scale = longestSide / longer;
    const width = Math.max(1, Math.round(image.width * scale));
    const height = Math.max(1, Math.round(image.height * scale));
    const request = { sx: 0, sy: 0, sw: image.width, sh: image.height, width, height, type, quality: DOWNSCALE_QUALITY };
    const out = await codec.draw(image, request);
    if (out === null || out.length >= file.size) return null;
    return new File([out.slice()], file.name, { type, lastModified: file.lastModified });
  } catch {
    return null;
  } finally {
    image?.close();
  }
}
