// A large vault file (the size of a big note index snapshot) read by DesktopVaultStorage in the real
// page: through the asset scheme's ranges, byte for byte or as its text, without a `read_file` of it.
import { createHash } from 'node:crypto';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { bundleScript } from '../lib/bundle.mjs';
import { App, removeDir } from './lib/app.mjs';
import { assertEqual, test } from './lib/harness.mjs';

test('a large file reads in asset ranges byte for byte, and a small one in one request', async () => {
  const script = await bundleScript('packages/app/src/host/index.ts', 'pernoka_host');
  const vault = mkdtempSync(join(tmpdir(), 'pernoka-large-read-'));
  const app = await App.launch();
  try {
    // 40 MB of bytes that differ from piece to piece, ending inside a piece.
    const big = Buffer.alloc(40 * 1024 * 1024 + 4321);
    for (let at = 0; at + 4 <= big.length; at += 4) big.writeUInt32LE((at * 2654435761) >>> 0, at);
    mkdirSync(join(vault, '.pernoka'));
    writeFileSync(join(vault, '.pernoka/index.json'), big);
    writeFileSync(join(vault, 'заметка.md'), '# Заметка\n');
    await app.session.execute(`${script}\nwindow.__pernokaHost = pernoka_host; return true;`);
    const answer = await app.runAsync(async (folder) => {
      const host = window.__pernokaHost;
      const storage = await host.openVaultFolder(folder);
      await storage.list('');
      const before = { ...window.__pernokaBridge.traffic.byCommand };
      const bytes = await storage.read('.pernoka/index.json');
      const reads = (window.__pernokaBridge.traffic.byCommand['plugin:fs|read_file'] ?? 0) - (before['plugin:fs|read_file'] ?? 0);
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      const small = new TextDecoder().decode(await storage.read('заметка.md'));
      return { length: bytes.length, digest: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join(''), reads, small };
    }, vault);
    assertEqual(answer.error, undefined, 'the reads ran');
    assertEqual(answer.value.length, big.length, 'length');
    assertEqual(answer.value.digest, createHash('sha256').update(big).digest('hex'), 'the bytes');
    assertEqual(answer.value.reads, 0, 'no read_file for the large file');
    assertEqual(answer.value.small, '# Заметка\n', 'the small file');
  } finally {
    await app.close();
    removeDir(vault);
  }
});

test('a large text file reads in asset ranges as the text of the whole file decoded at once', async () => {
  const script = await bundleScript('packages/app/src/host/index.ts', 'pernoka_host');
  const vault = mkdtempSync(join(tmpdir(), 'pernoka-large-text-'));
  const app = await App.launch();
  try {
    // 20 MB of JSON-like text with a leading byte-order mark, characters of two and four bytes cut by
    // the pieces' borders, and malformed bytes right at one border.
    const line = Buffer.from('{"title":"Ёжик в тумане 🦔","plain":"Sipy динжяшхя ди ki кыстидувжика"},\n');
    const body = Buffer.alloc(20 * 1024 * 1024 + 777);
    for (let at = 0; at < body.length; at += line.length) line.copy(body, at, 0, Math.min(line.length, body.length - at));
    body[8 * 1024 * 1024 - 1] = 0xd0;
    body[8 * 1024 * 1024] = 0xff;
    const text = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), body]);
    mkdirSync(join(vault, '.pernoka'));
    writeFileSync(join(vault, '.pernoka/index.json'), text);
    await app.session.execute(`${script}\nwindow.__pernokaHost = pernoka_host; return true;`);
    const answer = await app.runAsync(async (folder) => {
      const host = window.__pernokaHost;
      const storage = await host.openVaultFolder(folder);
      await storage.list('');
      const before = { ...window.__pernokaBridge.traffic.byCommand };
      const read = await storage.readText('.pernoka/index.json');
      const reads = (window.__pernokaBridge.traffic.byCommand['plugin:fs|read_file'] ?? 0) - (before['plugin:fs|read_file'] ?? 0);
      const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(read)));
      return { length: read.length, digest: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join(''), reads, start: read.slice(0, 12) };
    }, vault);
    const expected = new TextDecoder().decode(text);
    assertEqual(answer.error, undefined, 'the read ran');
    assertEqual(answer.value.start, expected.slice(0, 12), 'the start, without the byte-order mark');
    assertEqual(answer.value.length, expected.length, 'length');
    assertEqual(answer.value.digest, createHash('sha256').update(Buffer.from(expected)).digest('hex'), 'the text');
    assertEqual(answer.value.reads, 0, 'no read_file for the large file');
  } finally {
    await app.close();
    removeDir(vault);
  }
});
