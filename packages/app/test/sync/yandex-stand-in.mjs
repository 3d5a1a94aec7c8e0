/**
 * A Yandex Disk stand-in on 127.0.0.1: the REST resources interface (listing pages with `limit` and
 * `offset`, download and upload links on a host of their own, folder PUT, DELETE to the trash, 401
 * for a wrong token, a switch that answers 500) and its WebDAV endpoint (PROPFIND, GET, PUT, DELETE
 * with "Authorization: OAuth …"). Files are kept in memory under their Disk paths.
 */
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';

const md5Of = (data) => createHash('md5').update(data).digest('hex');

async function bodyOf(request) {
  const chunks = [];
  for await (const chunk of request) chunks.push(chunk);
  return new Uint8Array(Buffer.concat(chunks));
}

function listen(server) {
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      resolve(typeof address === 'object' && address !== null ? `http://127.0.0.1:${address.port}` : '');
    }),
  );
}

export class YandexStandIn {
  files = new Map();
  folders = new Set();
  trash = [];
  requests = [];
  /** REST answers 500 to everything while set. */
  failRest = false;
  restUrl = '';
  /** The links' host as handed out (https); `fetch` takes it to the loopback server. */
  linksUrl = 'https://downloader.disk.test';
  linksLoopback = '';
  davUrl = '';
  servers = [];
  uploads = new Map();

  constructor(token = 'y0_good') {
    this.token = token;
  }

  async start() {
    const rest = createServer((q, r) => void this.rest(q, r));
    const links = createServer((q, r) => void this.links(q, r));
    const dav = createServer((q, r) => void this.dav(q, r));
    this.servers.push(rest, links, dav);
    [this.restUrl, this.linksLoopback, this.davUrl] = await Promise.all([listen(rest), listen(links), listen(dav)]);
    return this;
  }

  /** The fetch of a client: the https links go to the loopback server that stands in for their host. */
  fetch = (input, init) => {
    const url = String(input instanceof Request ? input.url : input);
    return fetch(url.startsWith(this.linksUrl) ? this.linksLoopback + url.slice(this.linksUrl.length) : url, init);
  };

  async stop() {
    await Promise.all(this.servers.map((s) => new Promise((resolve) => s.close(resolve))));
  }

  /** Puts a file under the Disk path (created folders included). */
  seed(diskPath, content, modified = '2026-01-05T10:00:00+00:00') {
    const data = typeof content === 'string' ? new TextEncoder().encode(content) : content;
    this.files.set(diskPath, { data, modified });
    const parts = diskPath.split('/');
    for (let i = 2; i < parts.length; i++) this.folders.add(parts.slice(0, i).join('/'));
  }

  text(diskPath) {
    const file = this.files.get(diskPath);
    return file === undefined ? undefined : new TextDecoder().decode(file.data);
  }

  seen(host, request) {
    this.requests.push({ host, method: request.method ?? '', url: request.url ?? '', authorization: request.headers.authorization });
  }

  json(response, status, body) {
    response.writeHead(status, { 'content-type': 'application/json' });
    response.end(JSON.stringify(body));
  }

  children(folder) {
    const names = new Map();
    const prefix = `${folder}/`;
    for (const path of [...this.files.keys(), ...this.folders]) {
      if (!path.startsWith(prefix)) continue;
      const rest = path.slice(prefix.length);
      const name = rest.split('/')[0];
      names.set(name, (names.get(name) ?? false) || rest.includes('/') || this.folders.has(prefix + name));
    }
    return [...names].sort(([a], [b]) => a.localeCompare(b)).map(([name, dir]) => ({ name, dir, path: prefix + name }));
  }

  async rest(request, response) {
    this.seen('rest', request);
    await bodyOf(request);
    if (request.headers.authorization !== `OAuth ${this.token}`) return this.json(response, 401, { error: 'UnauthorizedError' });
    if (this.failRest) return this.json(response, 500, { error: 'InternalError' });
    const url = new URL(request.url ?? '/', this.restUrl);
    const path = url.searchParams.get('path') ?? '';
    const route = url.pathname;
    if (route === '/v1/disk/resources/download' && request.method === 'GET') {
      if (!this.files.has(path)) return this.json(response, 404, { error: 'DiskNotFoundError' });
      return this.json(response, 200, { href: `${this.linksUrl}/get?path=${encodeURIComponent(path)}`, method: 'GET' });
    }
    if (route === '/v1/disk/resources/upload' && request.method === 'GET') {
      const id = String(this.uploads.size + 1);
      this.uploads.set(id, path);
      return this.json(response, 200, { href: `${this.linksUrl}/put/${id}`, method: 'PUT' });
    }
    if (route !== '/v1/disk/resources') return this.json(response, 404, { error: 'NotFound' });
    if (request.method === 'PUT') {
      if (this.folders.has(path)) return this.json(response, 409, { error: 'DiskPathPointsToExistentDirectoryError' });
      this.folders.add(path);
      return this.json(response, 201, {});
    }
    if (request.method === 'DELETE') {
      if (!this.files.delete(path)) return this.json(response, 404, { error: 'DiskNotFoundError' });
      this.trash.push(path);
      return this.json(response, url.searchParams.get('permanently') === 'false' ? 204 : 202, {});
    }
    const file = this.files.get(path);
    if (file !== undefined) return this.json(response, 200, { name: path.split('/').at(-1), type: 'file', md5: md5Of(file.data), size: file.data.length, modified: file.modified });
    if (!this.folders.has(path)) return this.json(response, 404, { error: 'DiskNotFoundError' });
    const limit = Number(url.searchParams.get('limit') ?? 20);
    const offset = Number(url.searchParams.get('offset') ?? 0);
    const all = this.children(path);
    const items = all.slice(offset, offset + limit).map((child) => {
      if (child.dir) return { name: child.name, type: 'dir' };
      const f = this.files.get(child.path);
      return { name: child.name, type: 'file', md5: md5Of(f.data), size: f.data.length, modified: f.modified };
    });
    return this.json(response, 200, { type: 'dir', _embedded: { items, limit, offset, total: all.length } });
  }

  async links(request, response) {
    this.seen('links', request);
    const body = await bodyOf(request);
    const url = new URL(request.url ?? '/', this.linksUrl);
    if (request.method === 'GET' && url.pathname === '/get') {
      const file = this.files.get(url.searchParams.get('path') ?? '');
      response.writeHead(file === undefined ? 404 : 200, { etag: '"link-etag"' });
      return void response.end(file === undefined ? undefined : Buffer.from(file.data));
    }
    const id = url.pathname.startsWith('/put/') ? url.pathname.slice(5) : '';
    const path = this.uploads.get(id);
    if (request.method !== 'PUT' || path === undefined) return void response.writeHead(404).end();
    this.uploads.delete(id);
    const parent = path.slice(0, path.lastIndexOf('/'));
    if (!this.folders.has(parent)) return void response.writeHead(409).end();
    this.files.set(path, { data: body, modified: new Date().toISOString() });
    response.writeHead(201).end();
  }

  async dav(request, response) {
    this.seen('dav', request);
    const body = await bodyOf(request);
    if (request.headers.authorization !== `OAuth ${this.token}`) return void response.writeHead(401).end();
    const davPath = decodeURIComponent(new URL(request.url ?? '/', this.davUrl).pathname).replace(/\/+$/, '');
    const path = `disk:${davPath}`;
    if (request.method === 'PROPFIND') {
      if (!this.folders.has(path) && !this.files.has(path)) return void response.writeHead(404).end();
      const entries = [...this.files].filter(([p]) => p.startsWith(`${path}/`));
      const xml = entries
        .map(
          ([p, f]) =>
            `<d:response><d:href>${encodeURI(p.slice('disk:'.length))}</d:href><d:propstat><d:prop><d:getetag>"${md5Of(f.data)}"</d:getetag>` +
            `<d:getcontentlength>${f.data.length}</d:getcontentlength><d:resourcetype/></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>`,
        )
        .join('');
      response.writeHead(207, { 'content-type': 'application/xml' });
      return void response.end(`<?xml version="1.0"?><d:multistatus xmlns:d="DAV:">${xml}</d:multistatus>`);
    }
    if (request.method === 'GET') {
      const file = this.files.get(path);
      if (file === undefined) return void response.writeHead(404).end();
      response.writeHead(200, { etag: `"${md5Of(file.data)}"` });
      return void response.end(Buffer.from(file.data));
    }
    if (request.method === 'PUT') {
      const existing = this.files.get(path);
      const ifMatch = request.headers['if-match'];
      if (request.headers['if-none-match'] === '*' && existing !== undefined) return void response.writeHead(412).end();
      if (typeof ifMatch === 'string' && (existing === undefined || ifMatch.replace(/"/g, '') !== md5Of(existing.data))) return void response.writeHead(412).end();
      // The bytes as sent: CRDT logs and attachments are binary.
      this.seed(path, body, new Date().toISOString());
      response.writeHead(201, { etag: `"${md5Of(body)}"` });
      return void response.end();
    }
    if (request.method === 'DELETE') {
      this.files.delete(path);
      return void response.writeHead(204).end();
    }
    if (request.method === 'MKCOL') {
      this.folders.add(path);
      return void response.writeHead(201).end();
    }
    response.writeHead(405).end();
  }
}
