// The updater in the real app against a local HTTPS server with a test certificate and a test
// minisign key: it offers the newer version, installs a bundle whose signature holds, and refuses
// a tampered one without touching the program file.
import { execFileSync } from 'node:child_process';
import { createHash, generateKeyPairSync, randomBytes, sign } from 'node:crypto';
import { chmodSync, mkdtempSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

function testCertificate(dir) {
  const key = join(dir, 'server.key');
  const cert = join(dir, 'server.crt');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '1',
    '-subj', '/CN=localhost', '-addext', 'subjectAltName=DNS:localhost,IP:127.0.0.1',
    '-keyout', key, '-out', cert,
  ], { stdio: 'ignore' });
  return { key: readFileSync(key), cert: readFileSync(cert), certFile: cert };
}

// A minisign key pair: the public key line and a signer of "ED" (prehashed) signature files.
function minisignKey() {
  const { publicKey, privateKey } = generateKeyPairSync('ed25519');
  const keyId = randomBytes(8);
  const raw = Buffer.from(publicKey.export({ format: 'jwk' }).x, 'base64url');
  const pub = Buffer.concat([Buffer.from('Ed'), keyId, raw]).toString('base64');
  const signFile = (bytes, trusted) => {
    const digest = createHash('blake2b512').update(bytes).digest();
    const sig = sign(null, digest, privateKey);
    const global = sign(null, Buffer.concat([sig, Buffer.from(trusted)]), privateKey);
    return [
      'untrusted comment: signature from the test key',
      Buffer.concat([Buffer.from('ED'), keyId, sig]).toString('base64'),
      `trusted comment: ${trusted}`,
      global.toString('base64'),
      '',
    ].join('\n');
  };
  return { pub, signFile };
}

test('an update is offered, a tampered bundle refused and a signed one installed', async () => {
  const work = mkdtempSync(join(tmpdir(), 'pernoka-update-'));
  const tls = testCertificate(work);
  const key = minisignKey();
  const bundle = randomBytes(300_000);
  const tampered = Buffer.from(bundle);
  tampered[4321] ^= 0xff;
  // The trusted comment names the release: its version and the bundle's file name.
  const signature = key.signFile(bundle, 'timestamp:1780000000\tfile:pernoka-0.3.0\tversion:0.3.0');
  // An older bundle, signed for its own version, offered as 9.9.9.
  const older = randomBytes(1000);
  const olderSignature = key.signFile(older, 'timestamp:1770000000\tfile:pernoka-0.2.1\tversion:0.2.1');
  let offer = { version: '0.3.0', file: 'pernoka-0.3.0', signature };
  let serve = tampered;
  const requests = [];
  const server = createServer({ key: tls.key, cert: tls.cert }, (req, res) => {
    requests.push(req.url);
    const port = server.address().port;
    if (req.url === '/api/v1/updates/linux/0.2.0') {
      res.setHeader('content-type', 'application/json');
      res.end(JSON.stringify({
        version: offer.version,
        notes: 'Новая версия',
        pub_date: '2026-05-01T10:00:00Z',
        platforms: {
          [`linux-${process.arch === 'x64' ? 'x86_64' : 'aarch64'}`]: { url: `https://localhost:${port}/${offer.file}`, signature: offer.signature },
        },
      }));
    } else if (req.url === '/pernoka-0.3.0') {
      res.setHeader('content-length', serve.length);
      res.end(serve);
    } else if (req.url === '/pernoka-0.2.1') {
      res.end(older);
    } else {
      res.statusCode = 404;
      res.end();
    }
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  const program = join(work, 'pernoka-desktop');
  writeFileSync(program, 'the old program');
  chmodSync(program, 0o755);
  const app = await App.launch({
    env: {
      PERNOKA_TEST_UPDATE_ENDPOINT: `https://localhost:${port}/api/v1/updates/{{target}}/{{current_version}}`,
      PERNOKA_TEST_UPDATE_PUBKEY: key.pub,
      PERNOKA_TEST_UPDATE_CA: tls.certFile,
      PERNOKA_TEST_INSTALL_TARGET: program,
    },
  });
  try {
    const found = await app.invoke('plugin:updater|check');
    assert(found.value && found.value.version === '0.3.0', `check: ${JSON.stringify(found)}`);
    assertEqual(found.value.currentVersion, '0.2.0');
    assertEqual(found.value.notes, 'Новая версия');
    assertEqual(requests[0], '/api/v1/updates/linux/0.2.0', 'endpoint');

    const refused = await app.invoke('plugin:updater|download_and_install', { rid: found.value.rid });
    assertEqual(refused.error, 'подпись обновления не сходится: подпись файла не сходится', 'tampered bundle');
    assertEqual(readFileSync(program, 'utf8'), 'the old program', 'program after the refusal');
    assertEqual(readdirSync(work).sort(), ['pernoka-desktop', 'server.crt', 'server.key'], 'files beside the program');

    // A rollback: the older bundle's signature holds, but it was made for 0.2.1.
    offer = { version: '9.9.9', file: 'pernoka-0.2.1', signature: olderSignature };
    const rollback = await app.invoke('plugin:updater|check');
    assertEqual(rollback.value?.version, '9.9.9', 'the rollback is offered');
    assertEqual((await app.invoke('plugin:updater|download_and_install', { rid: rollback.value.rid })).error,
      'подпись обновления не сходится: подпись выдана не для версии 9.9.9 (в подписи: 0.2.1)');
    assertEqual(readFileSync(program, 'utf8'), 'the old program', 'program after the rollback');

    serve = bundle;
    const done = await app.invoke('plugin:updater|download_and_install', { rid: found.value.rid });
    assertEqual(done, { value: null }, 'signed bundle');
    assert(readFileSync(program).equals(bundle), 'the program file is the bundle');
    assert((statSync(program).mode & 0o111) !== 0, 'still executable');
    assertEqual(await app.invoke('plugin:resources|close', { rid: found.value.rid }), { value: null });
    const gone = await app.invoke('plugin:updater|install', { rid: found.value.rid });
    assertEqual(gone.error, 'обновление не найдено', 'released');
  } finally {
    await app.close();
    server.close();
    removeDir(work);
  }
});

test('an update server whose certificate the system does not trust is refused', async () => {
  const work = mkdtempSync(join(tmpdir(), 'pernoka-update-'));
  const tls = testCertificate(work);
  const requests = [];
  const server = createServer({ key: tls.key, cert: tls.cert }, (req, res) => {
    requests.push(req.url);
    res.end('{}');
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const program = join(work, 'pernoka-desktop');
  writeFileSync(program, 'the old program');
  const app = await App.launch({
    env: {
      PERNOKA_TEST_UPDATE_ENDPOINT: `https://localhost:${server.address().port}/api/v1/updates/{{target}}/{{current_version}}`,
      PERNOKA_TEST_UPDATE_PUBKEY: minisignKey().pub,
      PERNOKA_TEST_INSTALL_TARGET: program,
    },
  });
  try {
    const got = await app.invoke('plugin:updater|check');
    assert(got.error && got.error.startsWith('сервер обновлений недоступен: '), `check: ${JSON.stringify(got)}`);
    assertEqual(requests, [], 'no request got through');
  } finally {
    await app.close();
    server.close();
    removeDir(work);
  }
});
