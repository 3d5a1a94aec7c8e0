import type { WorkerLike } from '../../src/sync/listing-worker';

/** The listing worker's module in a node worker thread. */
export interface ListingThread {
  worker: WorkerLike;
  close(): Promise<void>;
}

export function startListingThread(): Promise<ListingThread>;
