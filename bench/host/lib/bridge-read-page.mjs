/**
 * The page half of the bridge bench's large reads, injected into the running app as one script: the
 * page's own readers of large vault files (asset-scheme ranges into bytes, or decoded to text as the
 * pieces arrive), and the page's own decoding of bytes it already holds, each timed in the page.
 */
import { readInRanges, readTextInRanges } from '../../../packages/app/src/host/ranged-read';

const fetcher = (url, init) => fetch(url, init);

/** Milliseconds of `rounds` reads of the file's bytes in ranges (each checked for its length). */
export async function bytesInRanges(path, size, rounds, pieceBytes, inFlight) {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    const bytes = await readInRanges(path, size, fetcher, pieceBytes, inFlight);
    times.push(performance.now() - t0);
    if (bytes.length !== size) throw new Error(`ranges gave ${bytes.length} bytes of ${size}`);
  }
  return times;
}

/**
 * Milliseconds of `rounds` reads of the file's text in ranges, and of the page decoding the same bytes
 * at once when it already holds them (the decode a read of the bytes costs on top); the texts must agree.
 */
export async function textInRanges(path, size, rounds, pieceBytes, inFlight) {
  const bytes = await readInRanges(path, size, fetcher, pieceBytes, inFlight);
  const decodes = [];
  let whole = '';
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    whole = new TextDecoder().decode(bytes);
    decodes.push(performance.now() - t0);
  }
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    const text = await readTextInRanges(path, size, fetcher, pieceBytes, inFlight);
    times.push(performance.now() - t0);
    if (text !== whole) throw new Error('the text read in ranges differs from the bytes decoded at once');
  }
  return { times, decodes };
}
