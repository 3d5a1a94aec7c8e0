/**
 * The page's side of the listing worker (`propfind-worker.ts`): a WebDAV target's whole listing is
 * asked for and read there, so that the page's thread only unpacks the entries. One worker serves
 * the page; where none can be started (or it fails), listings are asked for on the page's thread.
 */
import { unpackListing, type PackedListing } from './listing-pack';
import type { Multistatus } from './propfind';

/** One listing to ask for. */
export interface ListingJob {
  id: number;
  url: string;
  headers: Record<string, string>;
  body: string;
  baseUrl: string;
  /** The stamp of the listing of this URL the page holds from an earlier answer. */
  held?: number;
}

/**
 * What the worker answers: no answer at all, or the status with the read listing when it is 2xx:
 * the packed listing under a new stamp, or `same` when it equals the held listing entry for entry.
 */
export type ListingAnswer =
  | { id: number; unreachable: true }
  | {
      id: number;
      status: number;
      etag: string | null;
      listing?: PackedListing;
      stamp?: number;
      same?: true;
      failure?: { name: string; message: string };
    };

/** What the page gets back: the answer's status and etag header, and the listing of a 2xx answer. */
export type WorkerListing = { unreachable: true } | { status: number; etag: string | null; read?: Multistatus; failure?: Error };

/** The part of a worker the page uses; the page's `Worker` has it. */
export interface WorkerLike {
  onmessage: ((event: { data: ListingAnswer }) => void) | null;
  onerror: ((event: { preventDefault?(): void }) => void) | null;
  postMessage(message: ListingJob): void;
  terminate(): void;
}

export interface ListingWorker {
  /** Rejects when the worker failed; the caller then asks on its own thread. */
  list(job: Omit<ListingJob, 'id'>): Promise<WorkerListing>;
}

/** A listing worker over a started worker; null when `start` gives none. */
export function listingWorkerOf(start: () => WorkerLike | null): ListingWorker | null {
  let worker: WorkerLike | null;
  try {
    worker = start();
  } catch {
    return null;
  }
  if (worker === null) return null;
  const pending = new Map<number, { resolve: (answer: ListingAnswer) => void; reject: (error: Error) => void }>();
  let nextId = 0;
  let failed = false;
  /**
   * The last listing read per URL with the worker's stamp: a listing the worker finds unchanged
   * is not sent again, and the page answers the very same entries (which nobody changes).
   */
  const held = new Map<string, { stamp: number; read: Multistatus }>();
  worker.onmessage = (event) => {
    const job = pending.get(event.data.id);
    pending.delete(event.data.id);
    job?.resolve(event.data);
  };
  worker.onerror = (event) => {
    event.preventDefault?.();
    failed = true;
    for (const job of pending.values()) job.reject(new Error('the listing worker failed'));
    pending.clear();
    worker?.terminate();
    worker = null;
  };
  return {
    async list(job) {
      if (failed || worker === null) throw new Error('the listing worker failed');
      const id = nextId++;
      const kept = held.get(job.url);
      const answer = await new Promise<ListingAnswer>((resolve, reject) => {
        pending.set(id, { resolve, reject });
        const message: ListingJob = { ...job, id };
        if (kept !== undefined) message.held = kept.stamp;
        worker!.postMessage(message);
      });
      if ('unreachable' in answer) return { unreachable: true };
      if (answer.failure !== undefined) {
        const { name, message } = answer.failure;
        return { status: answer.status, etag: answer.etag, failure: name === 'URIError' ? new URIError(message) : new Error(message) };
      }
      if (answer.same === true) {
        // Answered only for the stamp sent along: the listing held when the job went out.
        if (kept === undefined) throw new Error('the listing worker answered a listing the page does not hold');
        return { status: answer.status, etag: answer.etag, read: kept.read };
      }
      if (answer.listing === undefined) return { status: answer.status, etag: answer.etag };
      const read = unpackListing(answer.listing);
      if (answer.stamp !== undefined) held.set(job.url, { stamp: answer.stamp, read });
      return { status: answer.status, etag: answer.etag, read };
    },
  };
}

let shared: ListingWorker | null | undefined;

/** The page's one listing worker, started at the first listing; null where the page has no workers. */
export function pageListingWorker(): ListingWorker | null {
  if (shared === undefined) {
    shared = listingWorkerOf(() =>
      typeof Worker === 'undefined' ? null : (new Worker(new URL('./propfind-worker.ts', import.meta.url), { type: 'module' }) as unknown as WorkerLike),
    );
  }
  return shared;
}
