/**
 * Large vault files read through the asset scheme in ranges. The web view gathers one answer of a
 * hundred megabytes (a `read_file` of the note index snapshot) for seconds; the asset scheme answers
 * ranges of at most `RANGE_PIECE_BYTES` each, and several of them in flight arrive several times
 * faster: WebKit pulls every answer 8 KiB per main-loop turn and per message to the page, so only
 * answers in flight side by side fill a turn.
 *
 * `readInRanges` writes every piece into one buffer of the file's size as it comes;
 * `readTextInRanges` decodes the pieces as UTF-8 in their order while the later ones still travel,
 * so that decoding a snapshot costs little beyond its transfer.
 *
 * The caller knows the file's size (from the listing) and checks afterwards that the file is still the
 * one it knew; otherwise it reads it whole, and never returns a mix of two files.
 */
import { decodeWorkers } from './decode-workers';
import { assetUrlOf } from './media';
import { Utf8Segments, type SegmentDecoder } from './utf8-segments';

/** The most asked for in one range (the host answers at most 8 MiB per range). */
export const RANGE_PIECE_BYTES = 4 * 1024 * 1024;
/** Ranges asked for at once. */
export const RANGES_IN_FLIGHT = 8;
/** Files of this size or more are read in ranges. */
export const RANGED_READ_FROM = 16 * 1024 * 1024;

export type RangeFetch = (url: string, init: { headers: Record<string, string> }) => Promise<Response>;

export class RangedReadError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'RangedReadError';
  }
}

/** "bytes FIRST-LAST/TOTAL", or null. */
function contentRange(header: string | null): { first: number; last: number; total: number } | null {
  const match = /^bytes (\d+)-(\d+)\/(\d+)$/.exec(header?.trim() ?? '');
  if (match === null) return null;
  return { first: Number(match[1]), last: Number(match[2]), total: Number(match[3]) };
}

/**
 * Fetches the `size` bytes of the file as pieces of `pieceBytes` (the last one shorter), several in
 * flight, and hands each whole piece to `take` with its index as soon as it is complete (pieces may
 * complete out of order). Rejects with `RangedReadError` (or the fetch's own error) when the pieces
 * could not all be had as asked. The page does not see the answers' Content-Range (the scheme is
 * another origin): each answer must be as long as asked or shorter (the rest is asked again); where
 * the header is visible it must agree too.
 */
async function fetchPieces(
  absolutePath: string,
  size: number,
  fetcher: RangeFetch,
  pieceBytes: number,
  inFlight: number,
  take: (index: number, bytes: Uint8Array) => void,
): Promise<void> {
  const url = assetUrlOf(absolutePath);
  function fail(why: string): never {
    throw new RangedReadError(`${absolutePath}: ${why}`);
  }

  /** The bytes the host answers for `first`…`last`: at least one, at most as many as asked. */
  const range = async (first: number, last: number): Promise<Uint8Array> => {
    const response = await fetcher(url, { headers: { Range: `bytes=${first}-${last}` } });
    if (response.status !== 206) fail(`ответ ${response.status} на запрос части файла`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length === 0 || bytes.length > last - first + 1) fail('часть файла не совпадает с запрошенной');
    const shown = contentRange(response.headers.get('content-range'));
    if (shown !== null && (shown.first !== first || shown.last !== first + bytes.length - 1 || shown.total !== size)) {
      fail('файл изменился во время чтения');
    }
    return bytes;
  };

  /** One whole piece; a shorter answer than asked is followed by a request for the rest of it. */
  const piece = async (start: number, end: number): Promise<Uint8Array> => {
    const first = await range(start, end - 1);
    if (first.length === end - start) return first;
    const whole = new Uint8Array(end - start);
    whole.set(first, 0);
    for (let at = start + first.length; at < end; ) {
      const bytes = await range(at, end - 1);
      whole.set(bytes, at - start);
      at += bytes.length;
    }
    return whole;
  };

  const count = Math.ceil(size / pieceBytes);
  let next = 0;
  let failed = false;
  const worker = async () => {
    while (next < count && !failed) {
      const index = next++;
      const start = index * pieceBytes;
      try {
        take(index, await piece(start, Math.min(size, start + pieceBytes)));
      } catch (err) {
        failed = true;
        throw err;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.max(1, Math.min(inFlight, count)) }, worker));
}

/**
 * The `size` bytes of the file, read in ranges; rejects with `RangedReadError` (or the fetch's own
 * error) when they could not all be had as asked. Whether the file changed meanwhile is for the
 * caller to check against its own record of the file.
 */
export async function readInRanges(
  absolutePath: string,
  size: number,
  fetcher: RangeFetch,
  pieceBytes = RANGE_PIECE_BYTES,
  inFlight = RANGES_IN_FLIGHT,
): Promise<Uint8Array> {
  const out = new Uint8Array(size);
  await fetchPieces(absolutePath, size, fetcher, pieceBytes, inFlight, (index, bytes) => out.set(bytes, index * pieceBytes));
  return out;
}

/**
 * The UTF-8 text of the `size` bytes of the file, read in ranges: exactly the text that decoding the
 * whole file at once gives (malformed bytes become U+FFFD, a leading byte-order mark is dropped),
 * also where a character's bytes are split between two pieces. The pieces are decoded in their order
 * as soon as they and all before them are in, in workers beside the page where it can have them
 * (`decodeWorkers`), and dropped then. Fails like `readInRanges`, and when a segment could not be
 * decoded.
 */
export async function readTextInRanges(
  absolutePath: string,
  size: number,
  fetcher: RangeFetch,
  pieceBytes = RANGE_PIECE_BYTES,
  inFlight = RANGES_IN_FLIGHT,
  decoder?: SegmentDecoder,
): Promise<string> {
  const workers = decoder === undefined ? decodeWorkers() : null;
  const segments = new Utf8Segments(decoder ?? workers!.decode);
  const waiting = new Map<number, Uint8Array>();
  let next = 0;
  try {
    await fetchPieces(absolutePath, size, fetcher, pieceBytes, inFlight, (index, bytes) => {
      waiting.set(index, bytes);
      for (let ready = waiting.get(next); ready !== undefined; ready = waiting.get(next)) {
        waiting.delete(next);
        segments.push(ready);
        next++;
      }
    });
    return await segments.finish();
  } finally {
    workers?.close();
  }
}
