// A large vault file (the size of a big note index snapshot) read by DesktopVaultStorage in the real
// page: through the asset scheme's ranges, byte for byte or as its text, without a `read_file` of it.
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bundleScript } from '../lib/bundle.mjs';
import { App, homeWithVault, removeDir } from './lib/app.mjs';
import { assertEqual, test } from './lib/harness.mjs';

const SNAPSHOT = '.pernoka/index.json';

/**
 * Launches the app over a vault holding `content` as the note index snapshot (and a small note), and
 * reads the snapshot in the page through DesktopVaultStorage, as bytes or as text: its length, the
 * SHA-256 of its bytes (of the text's UTF-8 for text), how many `read_file`s it took, its start and
 * the small note's text.
 */
async function readInPage(prefix, content, asText) {
  const script = await bundleScript('packages/app/src/host/index.ts', 'pernoka_host');
  const vault = mkdtempSync(join(tmpdir(), prefix));
  const app = await App.launch();
  try {
    mkdirSync(join(vault, '.pernoka'));
    writeFileSync(join(vault, SNAPSHOT), content);
    writeFileSync(join(vault, 'заметка.md'), '# Заметка\n');
    await app.session.execute(`${script}\nwindow.__pernokaHost = pernoka_host; return true;`);
    await app.pickFolder(vault); // as the user would, so that it may become the vault
    const answer = await app.runAsync(
      async (folder, path, text) => {
        const storage = await window.__pernokaHost.openVaultFolder(folder);
        await storage.list('');
        const before = { ...window.__pernokaBridge.traffic.byCommand };
        const read = text ? await storage.readText(path) : await storage.read(path);
        const reads = (window.__pernokaBridge.traffic.byCommand['plugin:fs|read_file'] ?? 0) - (before['plugin:fs|read_file'] ?? 0);
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', text ? new TextEncoder().encode(read) : read));
        const small = new TextDecoder().decode(await storage.read('заметка.md'));
        return {
          length: read.length,
          digest: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join(''),
          reads,
          start: text ? read.slice(0, 12) : null,
          small,
        };
      },
      vault,
      SNAPSHOT,
      asText,
    );
    assertEqual(answer.error, undefined, 'the read ran');
    return answer.value;
  } finally {
    await app.close();
    removeDir(vault);
  }
}

/**
 * The same read as text by the app's own page, over the vault it opened: its storage decodes the
 * pieces in workers beside the page. A worker that failed would send the read to `read_file`.
 */
async function readInAppPage(content) {
  const { home } = homeWithVault({ '.pernoka/large.txt': content, 'заметка.md': '# Заметка\n' });
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    const answer = await app.runAsync(async () => {
      const storage = window.__pernokaDebug.controller.vaultRef.storage;
      // The listing that vouches for the file's size (the open's may have been let go since).
      await storage.list('');
      // The page's own work goes on meanwhile: only a `read_file` of this file counts.
      const pageFetch = window.fetch;
      let reads = 0;
      window.fetch = function counted(url, init) {
        if (String(url).includes('read_file') && String(init?.body ?? '').includes('large.txt')) reads++;
        return pageFetch.call(this, url, init);
      };
      try {
        const read = await storage.readText('.pernoka/large.txt');
        const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(read)));
        return {
          length: read.length,
          digest: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join(''),
          reads,
          start: read.slice(0, 12),
        };
      } finally {
        window.fetch = pageFetch;
      }
    });
    assertEqual(answer.error, undefined, 'the read ran');
    return answer.value;
  } finally {
    await app.close();
    removeDir(home.dir);
  }
}

test('a large file reads in asset ranges byte for byte, and a small one in one request', async () => {
  // 40 MB of bytes that differ from piece to piece, ending inside a piece.
  const big = Buffer.alloc(40 * 1024 * 1024 + 4321);
  for (let at = 0; at + 4 <= big.length; at += 4) big.writeUInt32LE((at * 2654435761) >>> 0, at);
  const got = await readInPage('pernoka-large-read-', big, false);
  assertEqual(got.length, big.length, 'length');
  assertEqual(got.digest, createHash('sha256').update(big).digest('hex'), 'the bytes');
  assertEqual(got.reads, 0, 'no read_file for the large file');
  assertEqual(got.small, '# Заметка\n', 'the small file');
});

test('a large text file reads in asset ranges as the text of the whole file decoded at once', async () => {
  // 20 MB of JSON-like text with a leading byte-order mark, characters of two and four bytes cut by
  // the pieces' borders, and malformed bytes right at one border.
  const line = Buffer.from('{"title":"Ёжик в тумане 🦔","plain":"Sipy динжяшхя ди ki кыстидувжика"},\n');
  const body = Buffer.alloc(20 * 1024 * 1024 + 777);
  for (let at = 0; at < body.length; at += line.length) line.copy(body, at, 0, Math.min(line.length, body.length - at));
  body[8 * 1024 * 1024 - 1] = 0xd0;
  body[8 * 1024 * 1024] = 0xff;
  const text = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), body]);
  const expected = new TextDecoder().decode(text);
  const digest = createHash('sha256').update(Buffer.from(expected)).digest('hex');
  for (const [road, got] of [
    ['decoded on the page', await readInPage('pernoka-large-text-', text, true)],
    ['decoded in workers', await readInAppPage(text)],
  ]) {
    assertEqual(got.start, expected.slice(0, 12), `${road}: the start, without the byte-order mark`);
    assertEqual(got.length, expected.length, `${road}: length`);
    assertEqual(got.digest, digest, `${road}: the text`);
    assertEqual(got.reads, 0, `${road}: no read_file for the large file`);
  }
});
