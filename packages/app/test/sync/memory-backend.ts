/**
 * A target held in memory: the backend of tests and of the sync fuzzer. Etags are a counter, so
 * every write gives a new one; `If-Match` and `If-None-Match: *` are honoured like a server.
 */
import { normalizeVaultPath } from '../../src/vault';
import { NEW_FILE, PreconditionFailed, partialListing, type Listing, type RemoteFile, type SyncBackend } from '../../src/sync';

interface Stored {
  data: Uint8Array;
  etag: string;
  mtime: number;
}

export class MemoryBackend implements SyncBackend {
  readonly id: string;
  readonly title: string;
  readonly origin: string;
  readonly files = new Map<string, Stored>();
  private counter = 0;
  /** Listings say they left something out. */
  partialListings = false;

  constructor(options: { id?: string; title?: string; origin?: string; now?: () => number } = {}) {
    this.id = options.id ?? 'memory';
    this.title = options.title ?? 'Memory';
    this.origin = options.origin ?? 'memory';
    this.now = options.now ?? (() => Date.now());
  }

  private readonly now: () => number;

  async list(): Promise<Listing> {
    const entries = [...this.files].map(([path, file]) => ({ path, etag: file.etag, mtime: file.mtime, size: file.data.length }));
    return this.partialListings ? partialListing(entries) : entries;
  }

  async get(path: string): Promise<RemoteFile | null> {
    const file = this.files.get(normalizeVaultPath(path));
    return file === undefined ? null : { data: file.data.slice(), etag: file.etag };
  }

  async put(path: string, data: Uint8Array, ifMatch?: string): Promise<{ etag: string }> {
    const normal = normalizeVaultPath(path);
    const current = this.files.get(normal);
    if (ifMatch !== undefined && ifMatch !== '' && current !== undefined && (ifMatch === NEW_FILE || current.etag !== ifMatch)) {
      throw new PreconditionFailed(normal, current.etag);
    }
    const etag = `e${++this.counter}`;
    this.files.set(normal, { data: data.slice(), etag, mtime: this.now() });
    return { etag };
  }

  async remove(path: string): Promise<void> {
    this.files.delete(normalizeVaultPath(path));
  }
}

/**
 * A target that answers the very same listing again while its entries are unchanged, as the WebDAV
 * backend does when its listing worker finds the server's listing unchanged.
 */
export class ListingKeepingBackend extends MemoryBackend {
  private kept: { key: string; listing: Listing } | null = null;

  override async list(): Promise<Listing> {
    const listing = await super.list();
    const key = JSON.stringify(listing);
    if (this.kept?.key !== key) this.kept = { key, listing };
    return this.kept.listing;
  }
}
