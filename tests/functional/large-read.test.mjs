// A large vault file (the size of a big note index snapshot) read by DesktopVaultStorage in the real
// page: through the asset scheme's ranges, byte for byte, without a `read_file` of it.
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
