// The vault service through the real bridge: vault_open, a raw-body vault_write_atomic, reading it
// back through the file-system facility, refusals outside the vault, the sync copy's second root,
// and the asset scheme serving a vault image to an <img>.
import { mkdirSync, mkdtempSync, readFileSync, realpathSync, statSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

// A 1 × 1 PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

// Raw-body write as the page's vault storage sends it; the answer or {error}.
function writeRaw(app, relative, bytes, root) {
  return app.runAsync(
    async (path, data, second) => {
      const headers = { 'content-type': 'application/octet-stream', 'x-vault-path': encodeURIComponent(path) };
      if (second) headers['x-vault-root'] = encodeURIComponent(second);
      const r = await fetch('ipc://localhost/vault_write_atomic', { method: 'POST', headers, body: new Uint8Array(data) });
      const text = await r.text();
      if (!r.ok) throw new Error(JSON.parse(text));
      return JSON.parse(text);
    },
    relative,
    [...bytes],
    root ?? null,
  );
}

// plugin:fs|read_file as the page calls it: the raw answer as text, or {error}.
function readText(app, path) {
  return app.runAsync(async (p) => {
    const r = await fetch('ipc://localhost/' + encodeURIComponent('plugin:fs|read_file'), {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ path: p }),
    });
    if (!r.ok) throw new Error(JSON.parse(await r.text()));
    assert(r.headers.get('content-type').startsWith('application/octet-stream'), 'raw answer');
    return new TextDecoder().decode(await r.arrayBuffer());
    function assert(c, m) {
      if (!c) throw new Error(m);
    }
  }, path);
}

// Loads the URL into an <img>: its natural width, or 0 when it did not load.
function imageWidth(app, url) {
  return app.runAsync(
    (src) =>
      new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve(img.naturalWidth);
        img.onerror = () => resolve(0);
        img.src = src;
      }),
    url,
  );
}

const assetUrl = (path) => 'asset://localhost/' + encodeURIComponent(path);

test('vault_open, a raw write and a read back through the bridge; nothing outside the vault', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-vault-fn-'));
  const vault = join(base, 'Мой vault');
  const outside = join(base, 'Outside');
  const copy = join(base, 'Copy');
  for (const d of [vault, outside, copy]) mkdirSync(d, { recursive: true });
  writeFileSync(join(outside, 'secret.md'), 'secret');
  writeFileSync(join(outside, 'secret.png'), PNG);
  symlinkSync(outside, join(vault, 'out'));
  const app = await App.launch();
  try {
    const root = realpathSync(vault);
    await app.pickFolder(vault);
    assertEqual(await app.invoke('vault_open', { path: vault }), { value: root }, 'the canonical root');
    assertEqual(await app.invoke('vault_root'), { value: root });

    const written = await writeRaw(app, 'Notes/Новая/Привет + мир.md', Buffer.from('# Привет\n'));
    assertEqual(readFileSync(join(root, 'Notes/Новая/Привет + мир.md'), 'utf8'), '# Привет\n', 'on disk');
    // The write answers the new file's size and time as the disk holds them.
    const onDisk = statSync(join(root, 'Notes/Новая/Привет + мир.md'), { bigint: true });
    assertEqual(written, { value: { size: Number(onDisk.size), mtime: Number(onDisk.mtimeNs / 1000000n) } }, 'the written file');
    assertEqual(await readText(app, `${root}/Notes/Новая/Привет + мир.md`), { value: '# Привет\n' }, 'read back');
    const listing = await app.invoke('plugin:fs|read_dir', { path: `${root}/Notes/Новая` });
    assertEqual(listing.value.map((e) => e.name), ['Привет + мир.md']);

    // Refusals: the rules, a link out of the vault, and paths outside the granted roots.
    assertEqual((await writeRaw(app, '../x.md', Buffer.from('x'))).error, "выход за пределы vault'а: ../x.md");
    const out = await writeRaw(app, 'out/x.md', Buffer.from('x'));
    assertEqual(out.error, `${root}/out/x.md: путь ведёт за пределы vault'а: ${realpathSync(outside)} вне ${root}`);
    const secret = join(outside, 'secret.md');
    assertEqual((await readText(app, secret)).error, `${secret}: путь вне открытых каталогов`);
    assertEqual((await readText(app, `${root}/out/secret.md`)).error, `${root}/out/secret.md: путь вне открытых каталогов`);
    const body = await app.runAsync(async () => {
      const r = await fetch('ipc://localhost/vault_write_atomic', {
        method: 'POST',
        headers: { 'content-type': 'application/json', 'x-vault-path': 'a.md' },
        body: '{}',
      });
      return JSON.parse(await r.text());
    });
    assertEqual(body.value, 'тело запроса должно быть бинарным');

    // The sync copy's second root: written by naming it; the vault stays.
    const copyRoot = realpathSync(copy);
    await app.pickFolder(copy);
    assertEqual(await app.invoke('vault_grant_root', { path: copy }), { value: copyRoot });
    assertEqual((await writeRaw(app, '.pernoka/sync.json', Buffer.from('{}'), copyRoot)).value?.size, 2, 'the copy written');
    assertEqual(readFileSync(join(copyRoot, '.pernoka/sync.json'), 'utf8'), '{}');
    assertEqual(await app.invoke('vault_root'), { value: root });

    // Vault images through the asset scheme, and nothing from outside.
    assertEqual((await writeRaw(app, 'Images/dot.png', PNG)).value?.size, PNG.length, 'the image written');
    assertEqual(await imageWidth(app, assetUrl(`${root}/Images/dot.png`)), { value: 1 }, 'a vault image');
    assertEqual(await imageWidth(app, assetUrl(join(outside, 'secret.png'))), { value: 0 }, 'an image outside');
    assertEqual(await imageWidth(app, assetUrl(`${root}/out/secret.png`)), { value: 0 }, 'through a link out');

    // Another vault: the first one is no longer served.
    await app.pickFolder(outside);
    assertEqual((await app.invoke('vault_open', { path: outside })).value, realpathSync(outside));
    assertEqual((await readText(app, `${root}/Notes/Новая/Привет + мир.md`)).error,
      `${root}/Notes/Новая/Привет + мир.md: путь вне открытых каталогов`);
  } finally {
    await app.close();
    removeDir(base);
  }
});
