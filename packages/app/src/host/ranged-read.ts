/**
 * Large vault files read through the asset scheme in ranges. The web view gathers one answer of a
 * hundred megabytes (a `read_file` of the note index snapshot) for seconds; the asset scheme answers
 * ranges of at most `RANGE_PIECE_BYTES` each, and a few of them in flight arrive several times
 * faster. Every piece is written into one buffer of the file's size as it comes.
 *
 * The caller knows the file's size (from the listing) and checks afterwards that the file is still the
 * one it knew; otherwise it reads it whole, and never returns a mix of two files.
 */
import { assetUrlOf } from './media';

/** The most the host answers for one range. */
export const RANGE_PIECE_BYTES = 8 * 1024 * 1024;
/** Ranges asked for at once. */
export const RANGES_IN_FLIGHT = 4;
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
 * The `size` bytes of the file, read in ranges; rejects with `RangedReadError` (or the fetch's own
 * error) when they could not all be had as asked. The page does not see the answers' Content-Range
 * (the scheme is another origin): each answer must be as long as asked or shorter (the rest is asked
 * again); where the header is visible it must agree too. Whether the file changed meanwhile is for
 * the caller to check against its own record of the file.
 */
export async function readInRanges(absolutePath: string, size: number, fetcher: RangeFetch, pieceBytes = RANGE_PIECE_BYTES): Promise<Uint8Array> {
  const url = assetUrlOf(absolutePath);
  function fail(why: string): never {
    throw new RangedReadError(`${absolutePath}: ${why}`);
  }

  /** The bytes the host answers for `first`…`last`: at least one, at most as many as asked. */
  const piece = async (first: number, last: number): Promise<Uint8Array> => {
    const response = await fetcher(url, { headers: { Range: `bytes=${first}-${last}` } });
    if (response.status !== 206) fail(`ответ ${response.status} на запрос части файла`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    if (bytes.length === 0 || bytes.length > last - first + 1) fail('часть файла не совпадает с запрошенной');
    const range = contentRange(response.headers.get('content-range'));
    if (range !== null && (range.first !== first || range.last !== first + bytes.length - 1 || range.total !== size)) {
      fail('файл изменился во время чтения');
    }
    return bytes;
  };

  const out = new Uint8Array(size);
  let next = 0;
  const worker = async () => {
    while (next < size) {
      let at = next;
      const end = Math.min(size, at + pieceBytes);
      next = end;
      // A shorter answer than asked is followed by a request for the rest of the same stretch.
      while (at < end) {
        const bytes = await piece(at, end - 1);
        out.set(bytes, at);
        at += bytes.length;
      }
    }
  };
  await Promise.all(Array.from({ length: RANGES_IN_FLIGHT }, worker));
  return out;
}
