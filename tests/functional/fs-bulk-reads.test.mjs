// The facility's many-path reads through the real bridge: the folder tree of a vault and a batch of
// its files in one raw answer, with the byte cap and refusals outside the granted roots.
import { mkdirSync, mkdtempSync, realpathSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, removeDir } from './lib/app.mjs';
import { assertEqual, test } from './lib/harness.mjs';

// plugin:fs|read_files as the page calls it: the entries as [status, text], or {error}.
function readFiles(app, paths, maxBytes) {
  return app.runAsync(
    async (list, cap) => {
      const args = cap === null ? { paths: list } : { paths: list, maxBytes: cap };
      const r = await fetch('ipc://localhost/' + encodeURIComponent('plugin:fs|read_files'), {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(args),
      });
      if (!r.ok) throw new Error(JSON.parse(await r.text()));
      if (!r.headers.get('content-type').startsWith('application/octet-stream')) throw new Error('not a raw answer');
      const bytes = new Uint8Array(await r.arrayBuffer());
      const view = new DataView(bytes.buffer);
      const out = [];
      for (let at = 0; at < bytes.length; ) {
        const length = view.getUint32(at + 1, true);
        out.push([bytes[at], new TextDecoder().decode(bytes.subarray(at + 5, at + 5 + length))]);
        at += 5 + length;
      }
      return out;
    },
    paths,
    maxBytes ?? null,
  );
}

test('read_tree lists a vault in one request; read_files answers a batch in one raw answer', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-bulk-fn-'));
  const vault = join(base, 'Vault');
  const outside = join(base, 'Outside');
  for (const d of [join(vault, 'Папка/Глубже'), join(vault, '.pernoka'), outside]) mkdirSync(d, { recursive: true });
  writeFileSync(join(vault, 'Папка/Глубже/Заметка.md'), '# Заметка\n');
  writeFileSync(join(vault, 'a.md'), 'alpha');
  writeFileSync(join(vault, '.pernoka/index.json'), '{}');
  writeFileSync(join(outside, 'secret.md'), 'secret');
  symlinkSync(outside, join(vault, 'out'));
  const app = await App.launch();
  try {
    await app.pickFolder(vault);
    const root = (await app.invoke('vault_open', { path: vault })).value;
    assertEqual(root, realpathSync(vault));

    const tree = await app.invoke('plugin:fs|read_tree', { path: root });
    assertEqual(
      tree.value.map((e) => [e.path, e.isFile, e.isDirectory, e.isSymlink]),
      [
        ['.pernoka', false, true, false],
        ['.pernoka/index.json', true, false, false],
        ['a.md', true, false, false],
        ['out', false, false, true],
        ['Папка', false, true, false],
        ['Папка/Глубже', false, true, false],
        ['Папка/Глубже/Заметка.md', true, false, false],
      ],
      'every entry below the root, depth first, the link not followed',
    );
    const note = tree.value.find((e) => e.path === 'Папка/Глубже/Заметка.md');
    assertEqual([note.size, typeof note.mtime], [Buffer.byteLength('# Заметка\n'), 'number']);
    assertEqual((await app.invoke('plugin:fs|read_tree', { path: outside })).error, `${outside}: путь вне открытых каталогов`);

    const paths = [`${root}/a.md`, `${root}/Папка/Глубже/Заметка.md`, `${root}/missing.md`, `${root}/out/secret.md`];
    assertEqual(
      await readFiles(app, paths),
      {
        value: [
          [0, 'alpha'],
          [0, '# Заметка\n'],
          [1, `${root}/missing.md: No such file or directory (os error 2)`],
          [1, `${root}/out/secret.md: путь вне открытых каталогов`],
        ],
      },
      'each path in order, failures as their texts',
    );
    // The cap: the second entry would pass 12 bytes, so only the first comes; the page asks again.
    assertEqual(await readFiles(app, paths, 12), { value: [[0, 'alpha']] });
    assertEqual((await readFiles(app, [`${root}/a.md`], 1)).value, [[0, 'alpha']], 'one entry always');
  } finally {
    await app.close();
    removeDir(base);
  }
});
