// @vitest-environment node
import { WebDavBackend } from '../../src/sync';
import { listingWorkerOf, type ListingAnswer, type ListingJob, type ListingWorker } from '../../src/sync/listing-worker';
import { davResponse, multistatus, startStandIn, type StandIn } from './stand-in-server.mjs';
import { startListingThread, type ListingThread } from './node-listing-worker.mjs';

let server: StandIn;
let thread: ListingThread & { listing: ListingWorker };
beforeAll(async () => {
  const started = await startListingThread();
  thread = { ...started, listing: listingWorkerOf(() => started.worker)! };
});
afterAll(async () => {
  await thread.close();
});
beforeEach(async () => {
  server = await startStandIn();
});
afterEach(async () => {
  await server.close();
});

const modified = 'Tue, 14 Nov 2023 22:13:20 GMT';
const folder = '/dav/%D0%9F%D0%B0%D0%BF%D0%BA%D0%B0';

/** A collection with a folder, a file in it, a file without an etag and one whose name holds "&". */
function serveListing(): void {
  server.handle((request, response) => {
    if (request.method === 'PROPFIND') {
      response.statusCode = 207;
      return response.end(
        multistatus(
          davResponse('/dav/', { collection: true }),
          davResponse(`${folder}/`, { collection: true }),
          davResponse(`${folder}/%D0%BF%D0%BB%D0%B0%D0%BD.md`, { etag: 'W/"w1"', modified, length: 12 }),
          davResponse('/dav/only-date.md', { modified }),
          davResponse('/dav/a&amp;b.md', { etag: '"s1"', length: 3 }),
        ),
      );
    }
    if (request.method === 'PUT') {
      response.statusCode = 201;
      response.setHeader('ETag', '"p1"');
    }
    response.end('');
  });
}

const backendWith = (listingWorker: ListingWorker | null) =>
  new WebDavBackend({ baseUrl: `${server.url}/dav/`, username: 'u', password: 'p', listingWorker });

describe('the whole listing read in the listing worker', () => {
  it('gives what the page reads itself, and knows the listed folders', async () => {
    serveListing();
    const here = await backendWith(null).list();
    const there = backendWith(thread.listing);
    expect(await there.list()).toEqual(here);
    expect(here.map((entry) => entry.path)).toEqual(['Папка/план.md', 'only-date.md', 'a&b.md']);
    expect(server.requests[1].headers.authorization).toBe(server.requests[0].headers.authorization);
    expect(server.requests[1].headers.depth).toBe('infinity');
    // The folder came with the listing: a write into it sends no MKCOL.
    await there.put('Папка/новая.md', new Uint8Array([1]));
    expect(server.requests.slice(2).map((r) => r.method)).toEqual(['PUT']);
  });

  it.each([
    [401, { name: 'SyncError', kind: 'auth' }],
    [500, { name: 'SyncError', kind: 'server' }],
    [409, { name: 'SyncError', kind: 'server' }],
    [404, null],
  ])('checks an answer of %i as every request is checked', async (status, failure) => {
    server.handle((_r, response) => {
      response.statusCode = status;
      response.end('no');
    });
    const listing = backendWith(thread.listing).list();
    if (failure === null) await expect(listing).resolves.toEqual([]);
    else await expect(listing).rejects.toMatchObject(failure);
  });

  it('fails the listing on a malformed escape, as the page does', async () => {
    server.handle((_r, response) => {
      response.statusCode = 207;
      response.end(multistatus(davResponse('/dav/bad%E0%A4%A.md', { etag: '"1"' })));
    });
    await expect(backendWith(thread.listing).list()).rejects.toThrow(URIError);
  });

  it('asks on the page when the worker cannot reach a server the page reaches, and from then on', async () => {
    serveListing();
    let asked = 0;
    const unreaching: ListingWorker = { list: async () => (asked++, { unreachable: true }) };
    const backend = backendWith(unreaching);
    expect(await backend.list()).toHaveLength(3);
    expect(await backend.list()).toHaveLength(3);
    expect(asked).toBe(1);
  });

  /** Serves the listing `entries` gives at the time of each request. */
  const serveChanging = (entries: () => string[]) =>
    server.handle((request, response) => {
      response.statusCode = request.method === 'PROPFIND' ? 207 : 404;
      response.end(request.method === 'PROPFIND' ? multistatus(davResponse('/dav/', { collection: true }), ...entries()) : '');
    });
  const note = (name: string, etag: string, length = 5) => davResponse(`/dav/${name}`, { etag, modified, length });

  it.each([
    { what: 'nothing changed', after: [note('a.md', '"1"'), note('b.md', '"2"')], same: true },
    { what: 'the server changed one etag', after: [note('a.md', '"1"'), note('b.md', '"3"')], same: false },
    { what: 'one size changed', after: [note('a.md', '"1"'), note('b.md', '"2"', 6)], same: false },
    { what: 'a file came', after: [note('a.md', '"1"'), note('b.md', '"2"'), note('c.md', '"4"')], same: false },
    { what: 'a file went', after: [note('a.md', '"1"')], same: false },
  ])('a second listing where $what: the same entries again only when they are', async ({ after, same }) => {
    let entries = [note('a.md', '"1"'), note('b.md', '"2"')];
    serveChanging(() => entries);
    const there = listingWorkerOf(() => thread.worker)!;
    const backend = backendWith(there);
    const first = await backend.list();
    entries = after;
    const second = await backend.list();
    expect(second).toEqual(await backendWith(null).list());
    if (same) expect(second).toBe(first);
    else expect(second).not.toEqual(first);
    // And back: a listing the page no longer holds is sent whole.
    entries = [note('a.md', '"1"'), note('b.md', '"2"')];
    expect(await backend.list()).toEqual(first);
  });

  it('asks on the page when the worker answers "unchanged" for a listing the page does not hold', async () => {
    serveListing();
    const confused = listingWorkerOf(() => {
      const fake = {
        onmessage: null as ((event: { data: ListingAnswer }) => void) | null,
        onerror: null,
        postMessage: (job: ListingJob) => queueMicrotask(() => fake.onmessage?.({ data: { id: job.id, status: 207, etag: null, same: true } })),
        terminate: () => undefined,
      };
      return fake;
    })!;
    expect(await backendWith(confused).list()).toEqual(await backendWith(null).list());
  });

  it('asks on the page when the worker failed', async () => {
    serveListing();
    const failing: ListingWorker = { list: () => Promise.reject(new Error('the listing worker failed')) };
    expect(await backendWith(failing).list()).toHaveLength(3);
  });
});
