// The bridge's transport with bodies and answers of every size: a raw body that ends inside the
// first chunk read at once, one that ends exactly on its edge, and ones that cross several of the
// later chunks arrive byte for byte, and read_file answers them back whole.
import { mkdtempSync, readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, removeDir } from './lib/app.mjs';
import { assertEqual, test } from './lib/harness.mjs';

// The same bytes on both sides: position-dependent, so a chunk out of place shows.
const pattern = (size) => {
  const b = Buffer.alloc(size);
  for (let i = 0; i < size; i++) b[i] = (i * 31 + (i >> 12)) & 0xff;
  return b;
};
const sha = (b) => createHash('sha256').update(b).digest('hex');

test('raw bodies and raw answers of every size cross the bridge byte for byte', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-transport-fn-'));
  const app = await App.launch();
  try {
    await app.pickFolder(base);
    const root = (await app.invoke('vault_open', { path: base })).value;
    for (const size of [0, 1, 256 * 1024 - 1, 256 * 1024, 256 * 1024 + 1, 9 * 1024 * 1024 + 7]) {
      const got = await app.runAsync(
        async (n, path) => {
          const body = new Uint8Array(n);
          for (let i = 0; i < n; i++) body[i] = (i * 31 + (i >> 12)) & 0xff;
          const w = await fetch('ipc://localhost/vault_write_atomic', {
            method: 'POST',
            headers: { 'content-type': 'application/octet-stream', 'x-vault-path': 'body.bin' },
            body,
          });
          if (!w.ok) throw new Error(await w.text());
          const r = await fetch('ipc://localhost/' + encodeURIComponent('plugin:fs|read_file'), {
            method: 'POST',
            headers: { 'content-type': 'application/json' },
            body: JSON.stringify({ path }),
          });
          const back = new Uint8Array(await r.arrayBuffer());
          let same = back.length === n;
          for (let i = 0; same && i < n; i++) same = back[i] === body[i];
          return { length: back.length, same };
        },
        size,
        `${root}/body.bin`,
      );
      assertEqual(got, { value: { length: size, same: true } }, `read back, ${size} bytes`);
      assertEqual(sha(readFileSync(join(root, 'body.bin'))), sha(pattern(size)), `on disk, ${size} bytes`);
    }
  } finally {
    await app.close();
    removeDir(base);
  }
});
