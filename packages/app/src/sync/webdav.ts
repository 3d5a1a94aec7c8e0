/**
 * The WebDAV target: a collection on any WebDAV server, reached with plain HTTP requests through the
 * page's fetch. The password lives only in this object.
 */
import { errorTextsFor } from '../i18n';
import { normalizeVaultPath, parentPathOf, toBase64, utf8Encode } from '../vault';
import {
  NEW_FILE,
  PreconditionFailed,
  SyncError,
  isPreconditionFailed,
  type Listing,
  type PutResult,
  type RemoteEntry,
  type RemoteFile,
  type SyncBackend,
} from './backend';
import { pageListingWorker, type ListingWorker } from './listing-worker';
import { PROPFIND_BODY, cleanEtag, foldersOf, parseMultistatus, parsePropfind, type Multistatus } from './propfind';

export interface WebDavOptions {
  baseUrl: string;
  title?: string;
  locale?: string;
  /** A complete "Authorization" value, sent unchanged. */
  authorization?: string;
  username?: string;
  password?: string;
  /** The fetch to use; the page's own by default. */
  fetch?: typeof fetch;
  /**
   * Where the whole listing is asked for and read: the page's listing worker by default, none (the
   * page's own thread, through `fetch`) when a `fetch` is given.
   */
  listingWorker?: ListingWorker | null;
}

/**
 * How long after a file's time (in whole seconds) an answer must be dated for that time to name
 * the bytes it answered: two seconds, since a write of the second's last moment can land at the
 * path early in the next one.
 */
const SETTLED_AFTER_MS = 2000;

/** Statuses of a listing that mean an empty target rather than a failure. */
const EMPTY_LISTING_STATUSES = new Set([404, 405]);

export class WebDavBackend implements SyncBackend {
  readonly id: string = 'webdav';
  readonly title: string;
  readonly origin: string;
  readonly baseUrl: string;
  private readonly authorization: string | null;
  private readonly texts;
  private readonly fetcher: typeof fetch;
  /**
   * Whether the server's listing stands modification times in for etags (it lists none), so that
   * answers give theirs the same way; null until a listing or a probe has shown it.
   */
  private datedEtags: boolean | null = null;
  /** The server refused a listing of depth infinity: later listings go folder by folder at once. */
  private walksFolders = false;
  /**
   * Writes whose answers gave no etag (Apache's never do), by path: the size written and the
   * server's time of the answer. Their etags are learnt once per folder at the end of a run.
   */
  private readonly unsettled = new Map<string, { size: number; date: number }>();
  /** Folders the last listing showed or a MKCOL made since: no MKCOL is sent for them again. */
  private readonly knownFolders = new Set<string>();
  private listingWorker: ListingWorker | null;

  constructor(options: WebDavOptions) {
    this.baseUrl = options.baseUrl.replace(/\/+$/, '');
    this.origin = this.baseUrl;
    this.title = options.title ?? 'WebDAV';
    this.texts = errorTextsFor(options.locale ?? 'ru').errors;
    this.fetcher = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
    this.listingWorker = options.listingWorker !== undefined ? options.listingWorker : options.fetch === undefined ? pageListingWorker() : null;
    if (options.authorization !== undefined) this.authorization = options.authorization;
    else if (options.username !== undefined) {
      this.authorization = `Basic ${toBase64(utf8Encode(`${options.username}:${options.password ?? ''}`))}`;
    } else this.authorization = null;
  }

  /** The address of a vault path: each segment percent-encoded as a URI component. */
  /**
   * A server that lists no etags (nginx) stands modification times in whole seconds in for them
   * and takes every write whatever its preconditions: the engine then checks the bytes itself.
   */
  get conditionalWrites(): boolean {
    return this.datedEtags !== true;
  }

  urlOf(path: string): string {
    const segments = path.split('/').filter((segment) => segment !== '');
    return `${this.baseUrl}/${segments.map(encodeURIComponent).join('/')}`;
  }

  /** One request through the answer check shared by every operation. */
  private async request(
    method: string,
    url: string,
    headers: Record<string, string> = {},
    body?: BodyInit,
    refusalAllowed = false,
  ): Promise<Response> {
    const all: Record<string, string> = { ...headers };
    if (this.authorization !== null) all.Authorization = this.authorization;
    let response: Response;
    try {
      response = await this.fetcher(url, { method, headers: all, body, cache: 'no-store', credentials: 'omit' });
    } catch {
      // Once more: a connection the server closed while it lay idle fails the first request made
      // on it. Every request here can be repeated (a repeated conditional write meets its own 412).
      try {
        response = await this.fetcher(url, { method, headers: all, body, cache: 'no-store', credentials: 'omit' });
      } catch {
        throw new SyncError(this.texts.webdavUnreachable, 'unreachable');
      }
    }
    this.check(response.status, url, response.headers.get('etag'), refusalAllowed);
    return response;
  }

  /** The answer check of every request: refused credentials, a failed precondition, a server error. */
  private check(status: number, url: string, etag: string | null, refusalAllowed: boolean): void {
    if (status === 401 || (status === 403 && !refusalAllowed)) throw new SyncError(this.texts.webdavAuth, 'auth');
    if (status === 412) throw new PreconditionFailed(url, etag ?? '');
    if (status >= 500) throw new SyncError(this.texts.webdavUnreachable, 'server');
  }

  /**
   * PROPFIND of depth infinity. A 404 (no base collection yet) and a 405 read as an empty target;
   * any other answer that is not 2xx fails the listing: read as empty, it would make the engine push
   * every file without an expected etag over newer versions on the server. A server that refuses
   * depth infinity with 403 (nginx does) is walked folder by folder with depth 1; refused
   * credentials then show on the first of those.
   */
  async list(): Promise<Listing> {
    let entries: RemoteEntry[];
    this.knownFolders.clear();
    const answer = this.walksFolders ? null : await this.listWhole();
    if (answer === null || answer.status === 403) {
      entries = await this.listByFolders();
      this.walksFolders = true;
    } else if (answer.read === undefined) {
      if (EMPTY_LISTING_STATUSES.has(answer.status)) return [];
      throw new SyncError(this.texts.syncFailed, 'server');
    } else {
      entries = answer.read.entries;
      for (const folder of foldersOf(answer.read)) this.knownFolders.add(folder);
    }
    if (entries.length > 0) this.datedEtags = answer?.read?.dated ?? entries.some((entry) => entry.etag === String(entry.mtime));
    return entries;
  }

  /**
   * The PROPFIND of depth infinity: its status, and the read listing when it is 2xx. Asked for and
   * read in the listing worker where there is one, through the same answer check as every request;
   * a worker that failed, or that cannot reach a server the page reaches, is not asked again.
   */
  private async listWhole(): Promise<{ status: number; read?: Multistatus }> {
    const url = `${this.baseUrl}/`;
    const worker = this.listingWorker;
    if (worker !== null) {
      const headers: Record<string, string> = { Depth: 'infinity', 'Content-Type': 'application/xml' };
      if (this.authorization !== null) headers.Authorization = this.authorization;
      let answer;
      try {
        answer = await worker.list({ url, headers, body: PROPFIND_BODY, baseUrl: this.baseUrl });
      } catch {
        this.listingWorker = null;
      }
      if (answer !== undefined && !('unreachable' in answer)) {
        this.check(answer.status, url, answer.etag, true);
        if (answer.failure !== undefined) throw answer.failure;
        return answer;
      }
    }
    const response = await this.propfind(url, 'infinity', true);
    if (response.status < 200 || response.status > 299) {
      await response.body?.cancel();
      return { status: response.status };
    }
    const read = parseMultistatus(await response.text(), this.baseUrl);
    // The page reached the server where the worker could not: later listings are asked for here.
    if (worker !== null) this.listingWorker = null;
    return { status: response.status, read };
  }

  private propfind(url: string, depth: string, refusalAllowed = false): Promise<Response> {
    return this.request('PROPFIND', url, { Depth: depth, 'Content-Type': 'application/xml' }, PROPFIND_BODY, refusalAllowed);
  }

  /** The listing in depth-1 steps, one request per folder. */
  private async listByFolders(): Promise<RemoteEntry[]> {
    const out: RemoteEntry[] = [];
    const folders = [''];
    const seen = new Set(folders);
    for (let i = 0; i < folders.length; i++) {
      const folder = folders[i];
      const url = folder === '' ? `${this.baseUrl}/` : `${this.urlOf(folder)}/`;
      const response = await this.propfind(url, '1');
      if (response.status < 200 || response.status > 299) {
        await response.body?.cancel();
        if (folder === '' && EMPTY_LISTING_STATUSES.has(response.status)) return [];
        throw new SyncError(this.texts.syncFailed, 'server');
      }
      const read = parseMultistatus(await response.text(), this.baseUrl);
      out.push(...read.entries);
      for (const child of foldersOf(read)) {
        const below = folder === '' || child.startsWith(`${folder}/`);
        if (below && child !== folder && !seen.has(child)) {
          seen.add(child);
          folders.push(child);
          this.knownFolders.add(child);
        }
      }
    }
    return out;
  }

  /**
   * The etag of an answer. While the server's listing gives no etags (the listing then stands the
   * modification time in for them), the answer's modification time in the same form: an etag of
   * another kind would never equal the listed one, and every run would fetch the file again.
   */
  private etagOf(response: Response): string {
    const modified = response.headers.get('last-modified');
    if (this.datedEtags === true && modified !== null) {
      const time = Date.parse(modified);
      if (Number.isFinite(time)) return String(time);
    }
    return cleanEtag(response.headers.get('etag') ?? modified);
  }

  async get(path: string): Promise<RemoteFile | null> {
    const response = await this.request('GET', this.urlOf(path));
    if (response.status < 200 || response.status > 299) {
      await response.body?.cancel();
      return null;
    }
    const data = new Uint8Array(await response.arrayBuffer());
    return { data, etag: this.etagOf(response), ...this.uncertainty(response) };
  }

  /**
   * A time in whole seconds names the bytes only once that second has passed on the server: read
   * within it, a later write of the same second keeps the time. Nor is the second after it enough:
   * a write takes its time when its bytes land in the server's temporary file, and shows at the
   * path only when that file is moved there, so a write of the last moment of a second may show
   * after a read answered in the next one (the clock of file times also lags a little behind).
   */
  private uncertainty(response: Response): { uncertain?: true } {
    if (this.datedEtags !== true) return {};
    const modified = Date.parse(response.headers.get('last-modified') ?? '');
    const date = Date.parse(response.headers.get('date') ?? '');
    return Number.isFinite(modified) && Number.isFinite(date) && date - modified >= SETTLED_AFTER_MS ? {} : { uncertain: true };
  }

  async put(path: string, data: Uint8Array, ifMatch?: string): Promise<PutResult> {
    await this.ensureCollections(path);
    const url = this.urlOf(path);
    const headers: Record<string, string> = { 'Content-Type': 'application/octet-stream' };
    if (ifMatch === NEW_FILE) headers['If-None-Match'] = '*';
    else if (ifMatch !== undefined && ifMatch !== '') headers['If-Match'] = `"${ifMatch}"`;
    let response: Response;
    try {
      response = await this.request('PUT', url, headers, data as Uint8Array<ArrayBuffer>);
    } catch (error) {
      if (!isPreconditionFailed(error) || headers['If-Match'] === undefined) throw error;
      response = await this.putWeak(url, data, ifMatch!, error);
    }
    await response.body?.cancel();
    if (response.status < 200 || response.status > 299) throw new SyncError(this.texts.syncFailed, 'server');
    const etag = cleanEtag(response.headers.get('etag'));
    if (etag !== '' && this.datedEtags !== true) return { etag };
    if (this.datedEtags === null) await this.probeEtags(url);
    const date = Date.parse(response.headers.get('date') ?? '');
    this.unsettled.set(normalizeVaultPath(path), { size: data.length, date: Number.isFinite(date) ? date : 0 });
    return { etag: '', uncertain: true };
  }

  /**
   * The etags of the writes whose answers gave none, from one listing of depth 1 per folder: a
   * file still of the size written and not modified after the answer is probably ours, and its etag
   * is given as uncertain, so the next run reads it once and compares the bytes. A file another
   * writer changed since keeps no etag.
   */
  async settleEtags(): Promise<Map<string, PutResult>> {
    const out = new Map<string, PutResult>();
    const written = new Map(this.unsettled);
    this.unsettled.clear();
    const folders = new Set([...written.keys()].map(parentPathOf));
    for (const folder of folders) {
      let entries: RemoteEntry[];
      try {
        const response = await this.propfind(folder === '' ? `${this.baseUrl}/` : `${this.urlOf(folder)}/`, '1');
        if (response.status < 200 || response.status > 299) {
          await response.body?.cancel();
          continue;
        }
        entries = parsePropfind(await response.text(), this.baseUrl);
      } catch {
        continue;
      }
      for (const entry of entries) {
        const mine = written.get(entry.path);
        if (mine === undefined || entry.size !== mine.size || mine.date === 0 || entry.mtime > mine.date) continue;
        // Another writer may have put bytes of the same size within the same second: the etag is
        // trusted once a read of the file has shown the bytes.
        out.set(entry.path, { etag: entry.etag, uncertain: true });
      }
    }
    return out;
  }

  /**
   * A 412 to "If-Match" while the server's etag is still weak (Apache marks it so for a second after
   * a write): a weak etag never matches "If-Match", though it names the very version expected. The
   * write is asked again with the WebDAV "If" header, which compares etags weakly; any other 412
   * stands.
   */
  private async putWeak(url: string, data: Uint8Array, ifMatch: string, refused: PreconditionFailed): Promise<Response> {
    const head = await this.request('HEAD', url);
    await head.body?.cancel();
    const raw = head.headers.get('etag') ?? '';
    if (!/^\s*W\//.test(raw) || cleanEtag(raw) !== ifMatch) throw refused;
    const headers = { 'Content-Type': 'application/octet-stream', If: `([${raw.trim()}])` };
    return this.request('PUT', url, headers, data as Uint8Array<ArrayBuffer>);
  }

  /** Once, while no listing has shown it: whether the server lists an etag for the file just written. */
  private async probeEtags(url: string): Promise<void> {
    const response = await this.propfind(url, '0');
    if (response.status < 200 || response.status > 299) {
      await response.body?.cancel();
      return;
    }
    const [entry] = parsePropfind(await response.text(), this.baseUrl);
    if (entry !== undefined) this.datedEtags = entry.etag === String(entry.mtime);
  }

  async remove(path: string): Promise<void> {
    const response = await this.request('DELETE', this.urlOf(path));
    await response.body?.cancel();
  }

  /**
   * A MKCOL for each folder on the way to the file, shortest first, except the folders known to be
   * there; every failure is ignored (an existing collection refuses MKCOL with 405).
   */
  private async ensureCollections(path: string): Promise<void> {
    const segments = path.split('/').filter((segment) => segment !== '');
    for (let i = 1; i < segments.length; i++) {
      const folder = segments.slice(0, i).join('/');
      if (this.knownFolders.has(folder)) continue;
      try {
        // With the trailing "/" of a collection's address: nginx refuses MKCOL without it.
        const response = await this.request('MKCOL', `${this.urlOf(folder)}/`);
        await response.body?.cancel();
        if ((response.status >= 200 && response.status <= 299) || response.status === 405) this.knownFolders.add(folder);
      } catch {
        // A real failure shows on the PUT.
      }
    }
  }
}
