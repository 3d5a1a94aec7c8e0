/**
 * A folder on the user's Yandex Disk, through its REST resources interface with the user's OAuth
 * token. When that interface fails otherwise than with 401 or 404, the backend moves for the rest of
 * its life to the Disk's WebDAV endpoint.
 *
 * Etags are the md5 of a file's bytes: the listing gives the Disk's, downloads and uploads compute
 * it here. The REST upload always overwrites, so before a write the path's current md5 is read and
 * compared with the expected one. Listings are paged with `offset`; a listing that fails fails the
 * run rather than reading as an empty folder. The token goes only to the configured hosts: the
 * download and upload links the service hands out are pre-signed and get none.
 */
import { md5 } from 'hash-wasm';
import { errorTextsFor, type ErrorTexts } from '../i18n';
import { normalizeVaultPath } from '../vault';
import { NEW_FILE, PreconditionFailed, SyncError, isSyncError, type Listing, type PutResult, type RemoteEntry, type RemoteFile, type SyncBackend } from './backend';
import { WebDavBackend } from './webdav';

export const YANDEX_TITLE = 'Яндекс.Диск';
export const YANDEX_ROOT = 'Приложения/ПЕРНОКА';
export const YANDEX_REST_URL = 'https://cloud-api.yandex.net';
export const YANDEX_WEBDAV_URL = 'https://webdav.yandex.ru';
/** Items asked for per listing request. */
export const YANDEX_PAGE = 1000;

export interface YandexDiskOptions {
  token: string;
  locale?: string;
  root?: string;
  /** The REST host (https). */
  restUrl?: string;
  /** The WebDAV endpoint (https). */
  webdavUrl?: string;
  /** Start on WebDAV at once. */
  useWebdav?: boolean;
  fetch?: typeof fetch;
}

interface DiskItem {
  name?: unknown;
  type?: unknown;
  md5?: unknown;
  modified?: unknown;
  size?: unknown;
}

/** The REST interface answered a failure other than 401 and 404: WebDAV from now on. */
class MoveToWebdav extends Error {}

export class YandexDiskBackend implements SyncBackend {
  readonly id = 'yandex';
  readonly title = YANDEX_TITLE;
  readonly origin = 'yandex-disk';
  readonly root: string;
  readonly fallback: WebDavBackend;
  private useWebdav: boolean;
  private readonly token: string;
  private readonly restUrl: string;
  private readonly texts: ErrorTexts['errors'];
  private readonly fetcher: typeof fetch;
  /** Folders known to exist on the Disk. */
  private readonly madeFolders = new Set<string>();

  constructor(options: YandexDiskOptions) {
    this.token = options.token;
    this.root = normalizeVaultPath(options.root ?? YANDEX_ROOT);
    this.restUrl = (options.restUrl ?? YANDEX_REST_URL).replace(/\/+$/, '');
    this.texts = errorTextsFor(options.locale ?? 'ru').errors;
    this.fetcher = options.fetch ?? ((input, init) => fetch(input, init));
    this.useWebdav = options.useWebdav === true;
    const webdavUrl = (options.webdavUrl ?? YANDEX_WEBDAV_URL).replace(/\/+$/, '');
    this.fallback = new WebDavBackend({
      baseUrl: `${webdavUrl}/${this.root.split('/').map(encodeURIComponent).join('/')}`,
      authorization: `OAuth ${options.token}`,
      title: YANDEX_TITLE,
      locale: options.locale,
      fetch: this.fetcher,
    });
  }

  /** Whether the backend has moved to WebDAV. */
  get onWebdav(): boolean {
    return this.useWebdav;
  }

  private diskPath(path: string): string {
    const clean = normalizeVaultPath(path);
    return clean === '' ? `disk:/${this.root}` : `disk:/${this.root}/${clean}`;
  }

  private resourceUrl(suffix: string, path: string, query = ''): string {
    return `${this.restUrl}/v1/disk/resources${suffix}?path=${encodeURIComponent(this.diskPath(path))}${query}`;
  }

  /** A request; the token only to the REST host itself. 401 is an expired token. */
  private async send(url: string, init: RequestInit = {}): Promise<Response> {
    const headers = new Headers(init.headers);
    if (new URL(url).origin === new URL(this.restUrl).origin) headers.set('Authorization', `OAuth ${this.token}`);
    let response: Response;
    try {
      response = await this.fetcher(url, { ...init, headers, cache: 'no-store', credentials: 'omit', redirect: 'error' });
    } catch {
      throw new SyncError(this.texts.webdavUnreachable, 'unreachable');
    }
    if (response.status === 401) throw new SyncError(this.texts.yandexTokenExpired, 'auth');
    return response;
  }

  /** A link the service handed out: only an https one (or one on the REST host itself) is followed. */
  private linkOf(body: unknown): string {
    const href = typeof body === 'object' && body !== null ? (body as { href?: unknown }).href : undefined;
    let url: URL | null = null;
    try {
      url = typeof href === 'string' ? new URL(href) : null;
    } catch {
      url = null;
    }
    if (url === null || (url.protocol !== 'https:' && url.origin !== new URL(this.restUrl).origin)) {
      throw new SyncError(this.texts.syncFailed, 'server');
    }
    return url.href;
  }

  private async json(response: Response): Promise<unknown> {
    try {
      return await response.json();
    } catch {
      throw new SyncError(this.texts.syncFailed, 'server');
    }
  }

  async list(): Promise<Listing> {
    if (this.useWebdav) return this.fallback.list();
    const entries: RemoteEntry[] = [];
    try {
      await this.walk('', entries);
    } catch (error) {
      if (!(error instanceof MoveToWebdav)) throw error;
      this.useWebdav = true;
      return this.fallback.list();
    }
    return entries;
  }

  private async walk(folder: string, entries: RemoteEntry[]): Promise<void> {
    for (let offset = 0; ; offset += YANDEX_PAGE) {
      const response = await this.send(this.resourceUrl('', folder, `&limit=${YANDEX_PAGE}&offset=${offset}`));
      // An absent root is an empty target; a folder that vanished during the walk holds nothing now.
      if (response.status === 404) return;
      if (!response.ok) throw new MoveToWebdav();
      const body = (await this.json(response)) as { _embedded?: { items?: unknown; total?: unknown } };
      const items = Array.isArray(body?._embedded?.items) ? (body._embedded.items as DiskItem[]) : [];
      for (const item of items) {
        if (typeof item?.name !== 'string' || item.name === '') continue;
        const path = folder === '' ? item.name : `${folder}/${item.name}`;
        if (item.type === 'dir') {
          await this.walk(path, entries);
          continue;
        }
        const modified = typeof item.modified === 'string' ? Date.parse(item.modified) : NaN;
        const mtime = Number.isFinite(modified) ? modified : 0;
        entries.push({
          path,
          etag: typeof item.md5 === 'string' && item.md5 !== '' ? item.md5 : String(mtime),
          mtime,
          size: typeof item.size === 'number' ? item.size : 0,
        });
      }
      const total = typeof body?._embedded?.total === 'number' ? body._embedded.total : null;
      if (items.length < YANDEX_PAGE || (total !== null && offset + items.length >= total)) return;
    }
  }

  async get(path: string): Promise<RemoteFile | null> {
    if (this.useWebdav) return this.fallback.get(path);
    const answer = await this.send(this.resourceUrl('/download', path));
    if (answer.status === 404) return null;
    if (!answer.ok) {
      this.useWebdav = true;
      return this.fallback.get(path);
    }
    const link = await this.send(this.linkOf(await this.json(answer)));
    if (!link.ok) return null;
    const data = new Uint8Array(await link.arrayBuffer());
    return { data, etag: await md5(data) };
  }

  /** The md5 the Disk lists for the path now, or null when it holds no such file. */
  private async currentMd5(path: string): Promise<string | null> {
    const response = await this.send(this.resourceUrl('', path, '&fields=md5,type'));
    if (response.status === 404) return null;
    if (!response.ok) throw new MoveToWebdav();
    const body = (await this.json(response)) as DiskItem;
    return typeof body?.md5 === 'string' ? body.md5 : '';
  }

  async put(path: string, data: Uint8Array, ifMatch?: string): Promise<PutResult> {
    if (this.useWebdav) return this.fallback.put(path, data, ifMatch);
    try {
      if (ifMatch !== undefined) {
        // The upload itself overwrites whatever is there: the expectation is checked first.
        const current = await this.currentMd5(path);
        if (ifMatch === NEW_FILE ? current !== null : current !== ifMatch) throw new PreconditionFailed(path, current ?? '');
      }
      await this.makeFolders(path);
      const answer = await this.send(this.resourceUrl('/upload', path, '&overwrite=true'));
      if (!answer.ok) throw new MoveToWebdav();
      const upload = await this.send(this.linkOf(await this.json(answer)), { method: 'PUT', body: data as BodyInit });
      if (!upload.ok) throw new SyncError(this.texts.syncFailed, 'server');
    } catch (error) {
      if (!(error instanceof MoveToWebdav)) throw error;
      this.useWebdav = true;
      return this.fallback.put(path, data, ifMatch);
    }
    return { etag: await md5(data) };
  }

  /**
   * Every folder on the way to the file, shortest first, the root's own included (an upload into a
   * missing folder fails); each once in the backend's life. Failures are left to the upload.
   */
  private async makeFolders(path: string): Promise<void> {
    const parts = `${this.root}/${normalizeVaultPath(path)}`.split('/').slice(0, -1);
    for (let i = 1; i <= parts.length; i++) {
      const folder = `disk:/${parts.slice(0, i).join('/')}`;
      if (this.madeFolders.has(folder)) continue;
      const url = `${this.restUrl}/v1/disk/resources?path=${encodeURIComponent(folder)}`;
      const made = await this.send(url, { method: 'PUT' }).then(
        (response) => response.ok || response.status === 409,
        (error: unknown) => {
          if (isSyncError(error) && error.kind === 'auth') throw error;
          return false;
        },
      );
      if (made) this.madeFolders.add(folder);
    }
  }

  /** The file goes to the Disk's trash. */
  async remove(path: string): Promise<void> {
    if (this.useWebdav) return this.fallback.remove(path);
    await this.send(this.resourceUrl('', path, '&permanently=false'), { method: 'DELETE' });
  }
}
