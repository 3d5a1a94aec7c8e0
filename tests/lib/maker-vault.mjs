// The maker's cloud vault on the stand-in service: a manifest of each user's files, one address per
// file for reading, writing with "If-Match" (412 with {code: "conflict"} when it no longer holds)
// or "If-None-Match: *", and deleting, and a log of removals for "includeDeleted". Every user has a
// store of their own; a request without a valid session is refused with 401.
import { createHash } from 'node:crypto';

const BLOB = '/vault/blob/';
const unauthorized = { status: 401, body: { error: { code: 'session_expired' } } };

/** The user's vault: {files: Map path → {data, etag, mtime}, removed: [{path, at}]}. */
export function vaultOf(user) {
  user.vault ??= { files: new Map(), removed: [], writes: 0 };
  return user.vault;
}

function pathOf(url) {
  const rest = url.pathname.slice(url.pathname.indexOf(BLOB) + BLOB.length);
  return rest.split('/').filter((s) => s !== '').map(decodeURIComponent).join('/');
}

export function installVaultRoutes(service) {
  service.route('GET', '/vault/manifest', ({ url, user }) => {
    if (!user) return unauthorized;
    const vault = vaultOf(user);
    if (url.searchParams.get('includeDeleted') === '1') {
      const since = Number(url.searchParams.get('since') ?? 0);
      return { status: 200, body: { removed: vault.removed.filter((r) => r.at > since).map((r) => r.path) } };
    }
    const entries = [...vault.files].map(([path, f]) => ({ path, etag: `"${f.etag}"`, mtime: f.mtime, size: f.data.length }));
    return { status: 200, body: { entries } };
  });

  service.route('GET', `${BLOB}*`, ({ url, user }) => {
    if (!user) return unauthorized;
    const file = vaultOf(user).files.get(pathOf(url));
    if (!file) return { status: 404, body: { error: { code: 'not_found' } } };
    return { status: 200, raw: file.data, type: 'application/octet-stream', headers: { etag: `"${file.etag}"` } };
  });

  service.route('PUT', `${BLOB}*`, ({ req, url, bytes, user }) => {
    if (!user) return unauthorized;
    const vault = vaultOf(user);
    const path = pathOf(url);
    const current = vault.files.get(path);
    const ifMatch = req.headers['if-match'];
    if (req.headers['if-none-match'] === '*' && current) return { status: 412, body: { code: 'conflict' } };
    if (typeof ifMatch === 'string' && ifMatch.replace(/"/g, '') !== current?.etag) return { status: 412, body: { code: 'conflict' } };
    vault.writes += 1;
    const etag = createHash('sha256').update(bytes).update(String(vault.writes)).digest('hex').slice(0, 20);
    vault.files.set(path, { data: Buffer.from(bytes), etag, mtime: Date.now() });
    return { status: current ? 200 : 201, headers: { etag: `"${etag}"` } };
  });

  service.route('DELETE', `${BLOB}*`, ({ url, user }) => {
    if (!user) return unauthorized;
    const vault = vaultOf(user);
    const path = pathOf(url);
    if (vault.files.delete(path)) vault.removed.push({ path, at: Date.now() });
    return { status: 204 };
  });
}
