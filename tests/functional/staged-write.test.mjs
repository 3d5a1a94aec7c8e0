// A large vault file written in parts through the real bridge, as the page's desktop storage sends
// it: the target untouched until the finish, the whole file afterwards, an abort leaving nothing,
// and a handle refused when named with another root.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

// One staged command with its headers and a raw body; the answer or {error}.
function staged(app, command, headers, body = []) {
  return app.runAsync(
    async (cmd, h, data) => {
      const encoded = { 'content-type': 'application/octet-stream' };
      for (const [key, value] of Object.entries(h)) encoded[key] = encodeURIComponent(value);
      const r = await fetch('ipc://localhost/' + cmd, { method: 'POST', headers: encoded, body: new Uint8Array(data) });
      const text = await r.text();
      if (!r.ok) throw new Error(JSON.parse(text));
      return JSON.parse(text);
    },
    command,
    headers,
    body,
  );
}

// A part of `size` bytes made in the page (too large to pass in as a list).
function bigPart(app, handle, offset, size, seed) {
  return app.runAsync(
    async (h, at, n, s) => {
      const data = new Uint8Array(n);
      for (let i = 0; i < n; i++) data[i] = (i * 7 + s) & 255;
      const r = await fetch('ipc://localhost/vault_write_part', {
        method: 'POST',
        headers: { 'content-type': 'application/octet-stream', 'x-vault-write': h, 'x-vault-offset': String(at) },
        body: data,
      });
      if (!r.ok) throw new Error(JSON.parse(await r.text()));
      return JSON.parse(await r.text());
    },
    handle,
    offset,
    size,
    seed,
  );
}

const temporaries = (folder) => readdirSync(folder).filter((name) => name.endsWith('.tmp'));

test('a file written in parts replaces its target only at the finish, and an abort leaves nothing', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-staged-fn-'));
  const vault = join(base, 'Заметки');
  const copy = join(base, 'Копия');
  mkdirSync(join(vault, '.pernoka'), { recursive: true });
  mkdirSync(copy, { recursive: true });
  writeFileSync(join(vault, '.pernoka/index.json'), 'old');
  const app = await App.launch();
  try {
    const root = realpathSync(vault);
    await app.pickFolder(vault);
    assertEqual(await app.invoke('vault_open', { path: vault }), { value: root });
    const begun = await staged(app, 'vault_write_begin', { 'x-vault-path': '.pernoka/index.json' });
    assert(/^[0-9a-f]{32}$/.test(begun.value), `a handle: ${JSON.stringify(begun)}`);
    const handle = begun.value;
    const MiB = 1 << 20;
    assertEqual(await bigPart(app, handle, 0, 4 * MiB, 1), { value: null });
    assertEqual(await bigPart(app, handle, 4 * MiB, 4 * MiB, 2), { value: null });
    assertEqual(readFileSync(join(root, '.pernoka/index.json'), 'utf8'), 'old', 'untouched until the finish');
    assertEqual(temporaries(join(root, '.pernoka')).length, 1, 'the parts wait beside the target');
    assertEqual(await bigPart(app, handle, 8 * MiB, 1234, 3), { value: null });

    // Named with the copy's root, the handle is not found; the write goes on.
    const copyRoot = realpathSync(copy);
    await app.pickFolder(copy);
    assertEqual(await app.invoke('vault_grant_root', { path: copy }), { value: copyRoot });
    assertEqual((await staged(app, 'vault_write_finish', { 'x-vault-write': handle, 'x-vault-size': String(8 * MiB + 1234), 'x-vault-root': copyRoot })).error,
      `запись не начата или уже закончена: ${handle}`);

    assertEqual(await staged(app, 'vault_write_finish', { 'x-vault-write': handle, 'x-vault-size': String(8 * MiB + 1234) }), { value: null });
    const written = readFileSync(join(root, '.pernoka/index.json'));
    assertEqual(written.length, 8 * MiB + 1234, 'the whole file');
    const expected = (i) => (i < 4 * MiB ? (i * 7 + 1) & 255 : i < 8 * MiB ? ((i - 4 * MiB) * 7 + 2) & 255 : ((i - 8 * MiB) * 7 + 3) & 255);
    for (const i of [0, 1, 4 * MiB - 1, 4 * MiB, 8 * MiB - 1, 8 * MiB, 8 * MiB + 1233]) assertEqual(written[i], expected(i), `byte ${i}`);
    assertEqual(temporaries(join(root, '.pernoka')), [], 'no temporary left');

    const other = (await staged(app, 'vault_write_begin', { 'x-vault-path': '.pernoka/index.json' })).value;
    assertEqual(await bigPart(app, other, 0, 1000, 4), { value: null });
    assertEqual(await staged(app, 'vault_write_abort', { 'x-vault-write': other }), { value: null });
    assertEqual(temporaries(join(root, '.pernoka')), [], 'an abort removes its temporary');
    assertEqual(readFileSync(join(root, '.pernoka/index.json')).length, 8 * MiB + 1234, 'the finished file stays');
  } finally {
    await app.close();
    removeDir(base);
  }
});
