/**
 * The listing worker: asks a WebDAV server for its whole listing and reads the answer off the page's
 * thread, which then receives the entries packed (see `listing-pack.ts`). Started by
 * `listing-worker.ts`; the page applies the same answer checks as to its own requests.
 */
import { packListing, packedBuffers } from './listing-pack';
import { parseMultistatus } from './propfind';
import type { ListingAnswer, ListingJob } from './listing-worker';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ListingJob>) => void) | null;
  postMessage(message: unknown, transfer?: Transferable[]): void;
};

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
    return { id: job.id, status: response.status, etag, listing: packListing(parseMultistatus(xml, job.baseUrl)) };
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
