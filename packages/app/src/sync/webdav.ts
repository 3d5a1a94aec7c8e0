/**
 * The WebDAV target: a collection on any WebDAV server, reached with plain HTTP requests through the
 * page's fetch. The password lives only in this object.
 */
import { errorTextsFor } from '../i18n';
import { toBase64, utf8Encode } from '../vault';
import { PreconditionFailed, SyncError, type RemoteEntry, type RemoteFile, type SyncBackend } from './backend';
import { PROPFIND_BODY, cleanEtag, parsePropfind } from './propfind';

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
}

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

  constructor(options: WebDavOptions) {
    this.baseUrl = options.baseUrl.replace(/\/+$/, '');
    this.origin = this.baseUrl;
    this.title = options.title ?? 'WebDAV';
    this.texts = errorTextsFor(options.locale ?? 'ru').errors;
    this.fetcher = options.fetch ?? ((input, init) => globalThis.fetch(input, init));
    if (options.authorization !== undefined) this.authorization = options.authorization;
    else if (options.username !== undefined) {
      this.authorization = `Basic ${toBase64(utf8Encode(`${options.username}:${options.password ?? ''}`))}`;
    } else this.authorization = null;
  }

  /** The address of a vault path: each segment percent-encoded as a URI component. */
  urlOf(path: string): string {
    const segments = path.split('/').filter((segment) => segment !== '');
    return `${this.baseUrl}/${segments.map(encodeURIComponent).join('/')}`;
  }

  /** One request through the answer check shared by every operation. */
  private async request(method: string, url: string, headers: Record<string, string> = {}, body?: BodyInit): Promise<Response> {
    const all: Record<string, string> = { ...headers };
    if (this.authorization !== null) all.Authorization = this.authorization;
    let response: Response;
    try {
      response = await this.fetcher(url, { method, headers: all, body, cache: 'no-store', credentials: 'omit' });
    } catch {
      throw new SyncError(this.texts.webdavUnreachable, 'unreachable');
    }
    const status = response.status;
    if (status === 401 || status === 403) throw new SyncError(this.texts.webdavAuth, 'auth');
    if (status === 412) throw new PreconditionFailed(url, response.headers.get('etag') ?? '');
    if (status >= 500) throw new SyncError(this.texts.webdavUnreachable, 'server');
    return response;
  }

  /**
   * PROPFIND of depth infinity. A 404 (no base collection yet) and a 405 read as an empty target;
   * any other answer that is not 2xx fails the listing: read as empty, it would make the engine push
   * every file without an expected etag over newer versions on the server.
   */
  async list(): Promise<RemoteEntry[]> {
    const response = await this.request(
      'PROPFIND',
      `${this.baseUrl}/`,
      { Depth: 'infinity', 'Content-Type': 'application/xml' },
      PROPFIND_BODY,
    );
    if (response.status < 200 || response.status > 299) {
      await response.body?.cancel();
      if (EMPTY_LISTING_STATUSES.has(response.status)) return [];
      throw new SyncError(this.texts.syncFailed, 'server');
    }
    return parsePropfind(await response.text(), this.baseUrl);
  }

  async get(path: string): Promise<RemoteFile | null> {
    const response = await this.request('GET', this.urlOf(path));
    if (response.status < 200 || response.status > 299) {
      await response.body?.cancel();
      return null;
    }
    const data = new Uint8Array(await response.arrayBuffer());
    return { data, etag: cleanEtag(response.headers.get('etag') ?? response.headers.get('last-modified')) };
  }

  async put(path: string, data: Uint8Array, ifMatch?: string): Promise<{ etag: string }> {
    await this.ensureCollections(path);
    const headers: Record<string, string> = { 'Content-Type': 'application/octet-stream' };
    if (ifMatch !== undefined && ifMatch !== '') headers['If-Match'] = `"${ifMatch}"`;
    const url = this.urlOf(path);
    const response = await this.request('PUT', url, headers, data as Uint8Array<ArrayBuffer>);
    await response.body?.cancel();
    if (response.status < 200 || response.status > 299) throw new SyncError(this.texts.syncFailed, 'server');
    const etag = cleanEtag(response.headers.get('etag'));
    if (etag !== '') return { etag };
    const head = await this.request('HEAD', url);
    await head.body?.cancel();
    return { etag: cleanEtag(head.headers.get('etag') ?? head.headers.get('last-modified')) };
  }

  async remove(path: string): Promise<void> {
    const response = await this.request('DELETE', this.urlOf(path));
    await response.body?.cancel();
  }

  /** A MKCOL for each folder on the way to the file, shortest first; every failure is ignored. */
  private async ensureCollections(path: string): Promise<void> {
    const segments = path.split('/').filter((segment) => segment !== '');
    for (let i = 1; i < segments.length; i++) {
      try {
        const response = await this.request('MKCOL', this.urlOf(segments.slice(0, i).join('/')));
        await response.body?.cancel();
      } catch {
        // An existing collection refuses MKCOL; a real failure shows on the PUT.
      }
    }
  }
}
