/**
 * The maker's cloud: a manifest of the account's stored files (which also tells removals made on
 * other devices) and one address per file for reading, writing with a precondition and deleting.
 * Every request carries the session's access token and device id, read anew each time; a 401 is
 * retried once after the session is renewed. A manifest that cannot be read fails the run: read as
 * empty, it would make the engine push over every newer version on the service.
 */
import { errorTextsFor, type ErrorTexts } from '../i18n';
import { normalizeVaultPath } from '../vault';
import { NEW_FILE, SyncError, type Listing, type PutResult, type RemoteEntry, type RemoteFile, type SyncBackend } from './backend';

export const CLOUD_TITLE = 'Облако Пернок';
const API = '/api/v1';
const MANIFEST_NAME = '.pernoka-manifest';
const CONTENT_HASH_NAME = /^[0-9a-f]{32}$/;

/** What the backend needs of the account client. */
export interface CloudSession {
  current(): { deviceId: string } | null;
  accessToken(): Promise<string | null>;
  refresh(): Promise<{ accessToken: string; deviceId: string } | null>;
}

export interface CloudBackendOptions {
  cloudBaseUrl: string;
  session: CloudSession;
  locale?: string;
  fetch?: (input: string, init?: RequestInit) => Promise<Response>;
}

/** The service's origin: the API base without trailing "/" and "/api/v1". */
export function cloudOrigin(cloudBaseUrl: string): string {
  const base = cloudBaseUrl.replace(/\/+$/, '');
  return base.endsWith(API) ? base.slice(0, -API.length) : base;
}

/** The address of a stored file: each segment encoded by itself. */
export function blobPath(path: string): string {
  const segments = normalizeVaultPath(path)
    .split('/')
    .filter((s) => s !== '')
    .map(encodeURIComponent);
  return `${API}/vault/blob/${segments.join('/')}`;
}

const bare = (etag: string | null) => (etag ?? '').replace(/"/g, '');

export class CloudBackend implements SyncBackend {
  readonly id = 'pernoka';
  readonly title = CLOUD_TITLE;
  readonly origin: string;
  private readonly session: CloudSession;
  private readonly texts: ErrorTexts['errors'];
  private readonly fetcher: (input: string, init?: RequestInit) => Promise<Response>;

  constructor(options: CloudBackendOptions) {
    this.origin = cloudOrigin(options.cloudBaseUrl);
    this.session = options.session;
    this.texts = errorTextsFor(options.locale ?? 'ru').errors;
    this.fetcher = options.fetch ?? ((input, init) => fetch(input, init));
  }

  private send(path: string, init: RequestInit & { headers?: Record<string, string> }, token: string | null, deviceId: string): Promise<Response> {
    const headers: Record<string, string> = {};
    for (const [name, value] of Object.entries(init.headers ?? {})) {
      const lower = name.toLowerCase();
      if (lower !== 'authorization' && lower !== 'x-device-id') headers[name] = value;
    }
    if (token) headers.authorization = `Bearer ${token}`;
    if (deviceId) headers['x-device-id'] = deviceId;
    return this.fetcher(`${this.origin}${path}`, { ...init, headers, cache: 'no-store', credentials: 'omit' });
  }

  /** One request, renewed and repeated once on 401; the status checks every operation shares. */
  private async call(path: string, init: RequestInit & { headers?: Record<string, string> } = {}): Promise<Response> {
    let response: Response;
    try {
      response = await this.send(path, init, await this.session.accessToken(), this.session.current()?.deviceId ?? '');
      if (response.status === 401) {
        const renewed = await this.session.refresh();
        if (renewed !== null) response = await this.send(path, init, renewed.accessToken, renewed.deviceId);
      }
    } catch {
      throw new SyncError(this.texts.syncFailed, 'unreachable');
    }
    if (response.status === 401) throw new SyncError(this.texts.magicLinkExpired, 'auth');
    if (response.status >= 500) throw new SyncError(this.texts.syncFailed, 'server');
    return response;
  }

  private async json(response: Response): Promise<unknown> {
    try {
      return await response.json();
    } catch {
      throw new SyncError(this.texts.syncFailed, 'unreachable');
    }
  }

  async list(): Promise<Listing> {
    const response = await this.call(`${API}/vault/manifest`);
    if (!response.ok) throw new SyncError(this.texts.syncFailed, 'server');
    const body = (await this.json(response)) as { entries?: unknown } | null;
    if (!Array.isArray(body?.entries)) throw new SyncError(this.texts.syncFailed, 'server');
    const entries: RemoteEntry[] = [];
    for (const item of body.entries as Record<string, unknown>[]) {
      if (typeof item?.path !== 'string') continue;
      const path = normalizeVaultPath(item.path);
      if (path === '' || path === MANIFEST_NAME || CONTENT_HASH_NAME.test(path)) continue;
      entries.push({
        path,
        etag: bare(typeof item.etag === 'string' ? item.etag : ''),
        mtime: typeof item.mtime === 'number' ? item.mtime : 0,
        size: typeof item.size === 'number' ? item.size : 0,
      });
    }
    return entries;
  }

  async removals(since: number): Promise<string[]> {
    try {
      const response = await this.call(`${API}/vault/manifest?since=${Math.max(0, Math.floor(since))}&includeDeleted=1`);
      if (!response.ok) return [];
      const body = (await response.json()) as { removed?: unknown } | null;
      return Array.isArray(body?.removed) ? body.removed.filter((p): p is string => typeof p === 'string').map(normalizeVaultPath) : [];
    } catch {
      return [];
    }
  }

  async get(path: string): Promise<RemoteFile | null> {
    const response = await this.call(blobPath(path));
    if (!response.ok) return null;
    return { data: new Uint8Array(await response.arrayBuffer()), etag: bare(response.headers.get('etag')) };
  }

  async put(path: string, data: Uint8Array, ifMatch?: string): Promise<PutResult> {
    const headers: Record<string, string> = { 'Content-Type': 'application/octet-stream' };
    // A new file must not exist yet; an expected etag must still be the service's.
    if (ifMatch === NEW_FILE) headers['If-None-Match'] = '*';
    else if (ifMatch) headers['If-Match'] = `"${ifMatch}"`;
    const response = await this.call(blobPath(path), { method: 'PUT', headers, body: data as BodyInit });
    if (response.status === 409 || response.status === 412) {
      const body = (await response.json().catch(() => null)) as { code?: unknown } | null;
      const code = typeof body?.code === 'string' ? body.code : 'conflict';
      throw new SyncError(this.texts.conflictMerged, code === 'conflict' ? 'conflict' : 'server');
    }
    if (!response.ok) throw new SyncError(this.texts.syncFailed, 'server');
    return { etag: bare(response.headers.get('etag')) || String(Date.now()) };
  }

  async remove(path: string): Promise<void> {
    await this.call(blobPath(path), { method: 'DELETE' });
  }
}

export function createCloudBackend(options: CloudBackendOptions): CloudBackend {
  return new CloudBackend(options);
}
