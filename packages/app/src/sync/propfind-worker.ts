/**
 * The listing worker: asks a WebDAV server for its whole listing and reads the answer off the page's
 * thread, which then receives the entries packed (see `listing-pack.ts`). Started by
 * `listing-worker.ts`; the page applies the same answer checks as to its own requests.
 */
import { copyPacked, packListing, packedBuffers, samePacked, type PackedListing } from './listing-pack';
import { parseMultistatus } from './propfind';
import type { ListingAnswer, ListingJob } from './listing-worker';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ListingJob>) => void) | null;
  postMessage(message: unknown, transfer?: Transferable[]): void;
};

/** The last listing sent per URL, as a copy (the sent buffers go to the page), with its stamp. */
const sent = new Map<string, { stamp: number; packed: PackedListing }>();
let nextStamp = 1;

/**
 * The answer of a read listing: \`same\` when the page holds the last one sent for the URL and the
 * new one equals it entry for entry, otherwise the packed listing under a new stamp.
 */
function listingAnswer(job: ListingJob, status: number, etag: string | null, packed: PackedListing): ListingAnswer {
  const last = sent.get(job.url);
  if (last !== undefined && job.held === last.stamp && samePacked(last.packed, packed)) return { id: job.id, status, etag, same: true };
  const stamp = nextStamp++;
  sent.set(job.url, { stamp, packed: copyPacked(packed) });
  return { id: job.id, status, etag, listing: packed, stamp };
}

async function answer(job: ListingJob): Promise<ListingAnswer> {
  const init: RequestInit = { method: 'PROPFIND', headers: job.headers, body: job.body, cache: 'no-store', credentials: 'omit' };
  let response: Response;
  try {
    response = await fetch(job.url, init);
  } catch {
    // Once more, as the page's own requests do: a connection closed while idle fails the first.
    try {
      response = await fetch(job.url, init);
    } catch {
      return { id: job.id, unreachable: true };
    }
  }
  const etag = response.headers.get('etag');
  if (response.status < 200 || response.status > 299) {
    await response.body?.cancel();
    return { id: job.id, status: response.status, etag };
  }
  const xml = await response.text();
  try {
    return listingAnswer(job, response.status, etag, packListing(parseMultistatus(xml, job.baseUrl)));
  } catch (error) {
    const failure = error instanceof Error ? { name: error.name, message: error.message } : { name: 'Error', message: String(error) };
    return { id: job.id, status: response.status, etag, failure };
  }
}

scope.onmessage = (event) => {
  const { id } = event.data;
  void answer(event.data)
    // An answer whose body broke off on the way: the page asks again itself.
    .catch((): ListingAnswer => ({ id, unreachable: true }))
    .then((reply) => scope.postMessage(reply, 'listing' in reply && reply.listing !== undefined ? packedBuffers(reply.listing) : []));
};
