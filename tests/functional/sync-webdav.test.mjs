// Sync from the real web view with a real WebDAV server (Apache mod_dav over https, Basic auth, a
// test certificate only the test executable trusts): the server's origin is allowed through the
// web view's CORS allow-list, the notes of a real vault folder arrive on the server's disk, and a
// note changed on the server comes back. Without the allow-list the run fails with the backend's
// error and nothing is written anywhere; a wrong password is the server's refusal, not a dialog.
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { bundleScript } from '../lib/bundle.mjs';
import { serverFile, startApache } from '../../packages/app/test/sync/dav-servers.mjs';
import { App, appBinary, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

function testCertificate(dir) {
  const keyFile = join(dir, 'server.key');
  const certFile = join(dir, 'server.crt');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1,DNS:localhost',
    '-keyout', keyFile, '-out', certFile,
  ], { stdio: 'ignore' });
  chmodSync(keyFile, 0o644); // read by the server's workers too when it starts as root
  return { certFile, keyFile };
}

const target = (server) => ({ baseUrl: server.baseUrl, username: server.username, password: server.password });

test('notes reach an https WebDAV server from the real web view once its origin is allowed, and come back changed', async () => {
  const script = await bundleScript('packages/app/test/sync/webdav-real-host-page.ts');
  const work = mkdtempSync(join(tmpdir(), 'pernoka-synctls-'));
  const tls = testCertificate(work);
  const vault = join(work, 'vault');
  mkdirSync(join(vault, 'Дела'), { recursive: true });
  writeFileSync(join(vault, 'Дела/план на день.md'), '# План\n\nкупить молоко');
  writeFileSync(join(vault, 'readme.md'), 'первая заметка');
  const server = await startApache({ tls });
  let app = null;
  try {
    app = await App.launch({ env: { PERNOKA_TEST_TLS_CERT: tls.certFile } });
    await app.session.execute(`${script}\nreturn true;`);
    await app.pickFolder(vault); // as the user would, so that it may become the vault
    const dav = target(server);

    // The server answers no CORS: without the allow-list the page can't read it, and says so.
    const refused = await app.runAsync((t) => globalThis.__pernokaWebDavSync.listingError(t), dav);
    assertEqual(refused.value, { name: 'SyncError', kind: 'unreachable', message: 'The server is not responding · Retry' },
      'the listing fails with the backend error');
    const failed = await app.runAsync((folder, t) => globalThis.__pernokaWebDavSync.sync(folder, t), vault, dav);
    assert(!failed.error, `the run itself settles: ${failed.error}`);
    assertEqual([failed.value.state, failed.value.pushed], ['error', 0], 'the run ends in error, nothing pushed');
    assert(failed.value.error, 'the run carries an error text');
    assertEqual(serverFile(server, 'readme.md'), null, 'nothing reached the server');

    // Invalid origins are refused by the host, and the list in force stays empty.
    const bad = await app.invoke('cors_allow_origins', { origins: ['http://127.0.0.1'] });
    assertEqual(bad.error, 'недопустимый адрес сервера: http://127.0.0.1 (нужен вид https://сервер[:порт])', 'plain http refused');

    const allowed = await app.runAsync((url) => globalThis.__pernokaWebDavSync.allow([url]), server.baseUrl);
    assertEqual(allowed.value, ["https://127.0.0.1/*"], 'the allow-list holds the server origin');
    const first = await app.runAsync((folder, t) => globalThis.__pernokaWebDavSync.sync(folder, t), vault, dav);
    assert(!first.error, `first sync: ${first.error}`);
    assertEqual([first.value.state, first.value.pushed, first.value.error], ['synced', 2, undefined], 'both notes pushed');
    assertEqual(serverFile(server, 'Дела/план на день.md'), '# План\n\nкупить молоко', 'the note is on the server disk');
    assertEqual(serverFile(server, 'readme.md'), 'первая заметка', 'the second note is on the server disk');

    // A wrong password is the server's 401 in the page (no login dialog of the web view waited for).
    const wrong = await app.runAsync((t) => globalThis.__pernokaWebDavSync.listingError(t), { ...dav, password: 'не тот' });
    assertEqual(wrong.value, { name: 'SyncError', kind: 'auth', message: 'The server did not accept the login or password' },
      'refused credentials');

    // Another device changes a note on the server; the next run pulls it into the vault folder.
    writeFileSync(join(server.root, 'readme.md'), 'правка с другого устройства');
    const second = await app.runAsync((folder, t) => globalThis.__pernokaWebDavSync.sync(folder, t), vault, dav);
    assert(!second.error, `second sync: ${second.error}`);
    assertEqual([second.value.state, second.value.pulled, second.value.pushed], ['synced', 1, 0], 'one note pulled');
    assertEqual(readFileSync(join(vault, 'readme.md'), 'utf8'), 'правка с другого устройства', 'the pulled text is on disk');
  } finally {
    if (app) await app.close();
    await server.stop();
    removeDir(work);
  }
});

test('a server whose certificate is not the one the test build names is not trusted, though allowed', async () => {
  const script = await bundleScript('packages/app/test/sync/webdav-real-host-page.ts');
  const work = mkdtempSync(join(tmpdir(), 'pernoka-synctls-'));
  const server = await startApache({ tls: testCertificate(work) });
  const other = testCertificate(mkdtempSync(join(work, 'other-')));
  let app = null;
  try {
    // Another certificate for the same host is no trust of this server's.
    app = await App.launch({ env: { PERNOKA_TEST_TLS_CERT: other.certFile } });
    await app.session.execute(`${script}\nreturn true;`);
    await app.runAsync((url) => globalThis.__pernokaWebDavSync.allow([url]), server.baseUrl);
    const refused = await app.runAsync((t) => globalThis.__pernokaWebDavSync.listingError(t), target(server));
    assertEqual(refused.value?.kind, 'unreachable', 'the untrusted certificate fails the request');
  } finally {
    if (app) await app.close();
    await server.stop();
    removeDir(work);
  }
});

test('only the test executable knows the test certificate setting', () => {
  const released = join(dirname(appBinary), 'pernoka-desktop');
  assert(existsSync(released), `the released program is built beside the test one: ${released}`);
  assert(!readFileSync(released).includes('PERNOKA_TEST_TLS_CERT'), 'the released program never reads the setting');
  assert(readFileSync(appBinary).includes('PERNOKA_TEST_TLS_CERT'), 'the test program reads it');
});
