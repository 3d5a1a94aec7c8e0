/**
 * Audio and video of the vault for the web view's players. The desktop web view's media engine
 * has no handler for the asset scheme (it hands such URLs straight to its own backend), so a
 * media file is fetched through the scheme and played from memory as a `blob:` URL, which plays
 * and seeks in every format the engine decodes (WAV, MP3, WebM and others). Memory grows with the
 * file: one larger than `MEDIA_MEMORY_LIMIT` is refused with `MediaTooLargeError` before it is
 * read whole. The caller revokes the URL when the player goes.
 */

/** The largest media file played from memory (the attachment size limit). */
export const MEDIA_MEMORY_LIMIT = 200 * 1024 * 1024;

/** A media file beyond `MEDIA_MEMORY_LIMIT`: not read, not played. */
export class MediaTooLargeError extends Error {
  constructor(readonly path: string) {
    super(`${path}: файл больше 200 МБ, такой файл здесь не воспроизвести`);
    this.name = 'MediaTooLargeError';
  }
}

/** The asset scheme's URL of a file of the granted roots, by its absolute path. */
export function assetUrlOf(absolutePath: string): string {
  return 'asset://localhost/' + encodeURIComponent(absolutePath);
}

export interface MediaUrlDeps {
  fetch?: typeof fetch;
  createObjectUrl?: (blob: Blob) => string;
}

/** A `blob:` URL of the vault file at `absolutePath`, typed as the host served it. */
export async function mediaUrlOf(absolutePath: string, deps: MediaUrlDeps = {}, limit = MEDIA_MEMORY_LIMIT): Promise<string> {
  const fetcher = deps.fetch ?? fetch;
  const response = await fetcher(assetUrlOf(absolutePath));
  if (!response.ok) throw new Error(`${absolutePath}: ${response.status} ${response.statusText}`.trimEnd());
  const declared = Number(response.headers.get('content-length'));
  if (Number.isFinite(declared) && declared > limit) {
    await response.body?.cancel();
    throw new MediaTooLargeError(absolutePath);
  }
  // Counted while it arrives too: a length the answer did not declare still stops at the limit.
  const chunks: Uint8Array[] = [];
  let total = 0;
  const reader = response.body?.getReader();
  if (reader) {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.byteLength;
      if (total > limit) {
        await reader.cancel();
        throw new MediaTooLargeError(absolutePath);
      }
      chunks.push(value);
    }
  }
  const type = response.headers.get('content-type') ?? '';
  const blob = new Blob(chunks as BlobPart[], { type });
  return (deps.createObjectUrl ?? URL.createObjectURL)(blob);
}
