/**
 * Large vault files read through the asset scheme in ranges. The web view gathers one answer of a
 * hundred megabytes (a `read_file` of the note index snapshot) for seconds; the asset scheme answers
 * ranges of at most `RANGE_PIECE_BYTES` each, and several of them in flight arrive several times
 * faster: WebKit pulls every answer 8 KiB per main-loop turn and per message to the page, so only
 * answers in flight side by side fill a turn.
 *
 * `readInRanges` writes every piece into one buffer of the file's size as it comes;
 * `readTextInRanges` decodes the pieces as UTF-8 in their order while the later ones still travel,
 * so that decoding a snapshot costs little beyond its transfer; `readTextPartsInRanges` hands the
 * decoded pieces to a reader one by one instead of joining them.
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
 * A reader of whole pieces of the file: `piece (start, end)` answers its bytes `start`…`end - 1`,
 * asking again for the rest of a shorter answer. Rejects with `RangedReadError` (or the fetch's own
 * error) when they could not be had as asked. The page does not see the answers' Content-Range (the
 * scheme is another origin): each answer must be as long as asked or shorter; where the header is
 * visible it must agree too.
 */
function pieceReader(absolutePath: string, size: number, fetcher: RangeFetch): (start: number, end: number) => Promise<Uint8Array> {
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

  return async (start, end) => {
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
}

/**
 * Fetches the `size` bytes of the file as pieces of `pieceBytes` (the last one shorter), several in
 * flight, and hands each whole piece to `take` with its index as soon as it is complete (pieces may
 * complete out of order). Fails like `pieceReader`.
 */
async function fetchPieces(
  absolutePath: string,
  size: number,
  fetcher: RangeFetch,
  pieceBytes: number,
  inFlight: number,
  take: (index: number, bytes: Uint8Array) => void,
): Promise<void> {
  const piece = pieceReader(absolutePath, size, fetcher);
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

/**
 * The text of `readTextInRanges` as parts, one per piece as decoded, for a reader that takes it part
 * by part and never holds it whole. Every piece is handed to the decoders as soon as it and all before
 * it are in, but pieces are fetched only `inFlight` ahead of the part the reader takes, so that a slow
 * reader holds no more than that of the file. Fails like `readTextInRanges`, at the part where the
 * failure is met.
 */
export async function* readTextPartsInRanges(
  absolutePath: string,
  size: number,
  fetcher: RangeFetch,
  pieceBytes = RANGE_PIECE_BYTES,
  inFlight = RANGES_IN_FLIGHT,
  decoder?: SegmentDecoder,
): AsyncGenerator<string, void, undefined> {
  const piece = pieceReader(absolutePath, size, fetcher);
  const count = Math.ceil(size / pieceBytes);
  const fetching: (Promise<Uint8Array> | undefined)[] = [];
  const arrived: (Uint8Array | undefined)[] = [];
  const workers = decoder === undefined ? decodeWorkers() : null;
  const segments = new Utf8Segments(decoder ?? workers!.decode);
  const texts: Promise<string>[] = [];
  let pushed = 0;
  /** Starts pieces while fewer than `inFlight` are fetched or decoded and not yet taken. */
  const startMore = () => {
    const limit = pushed + inFlight - texts.length;
    for (let index = fetching.length; index < Math.min(count, limit); index++) {
      const start = index * pieceBytes;
      const bytes = piece(start, Math.min(size, start + pieceBytes));
      // A failure is met when its turn comes; a reader that stops early leaves none unhandled.
      bytes.then((got) => void (arrived[index] = got)).catch(() => undefined);
      fetching.push(bytes);
    }
  };
  /** Hands every piece that is in, with all before it, to the decoders. */
  const pushArrived = () => {
    for (let bytes = arrived[pushed]; bytes !== undefined; bytes = arrived[pushed]) {
      arrived[pushed] = undefined;
      fetching[pushed] = undefined;
      segments.push(bytes);
      if (++pushed === count) segments.end();
      texts.push(...segments.take());
    }
  };
  try {
    startMore();
    while (pushed < count || texts.length > 0) {
      if (texts.length === 0) {
        // The pieces so far made no segment yet (a character split over them): the next one is needed.
        await fetching[pushed];
        pushArrived();
        startMore();
        continue;
      }
      const text = await texts.shift()!;
      yield text;
      pushArrived();
      startMore();
    }
  } finally {
    workers?.close();
  }
}
