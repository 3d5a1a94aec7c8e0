// What a compromised page or a planted file cannot reach, in the real app: a print folder that is a
// link, roots the user never chose, a folder tree too deep to list, and writes in parts whose root
// or folder changed since they began.
import { execFileSync } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  lstatSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  realpathSync,
  renameSync,
  statSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, freshHome, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

// A raw-body command with percent-encoded headers; the answer or {error}.
function raw(app, command, headers, text = '') {
  return app.runAsync(
    async (cmd, h, body) => {
      const encoded = { 'content-type': 'application/octet-stream' };
      for (const [key, value] of Object.entries(h)) encoded[key] = encodeURIComponent(value);
      const r = await fetch('ipc://localhost/' + cmd, { method: 'POST', headers: encoded, body: new TextEncoder().encode(body) });
      const answer = await r.text();
      if (!r.ok) throw new Error(JSON.parse(answer));
      return JSON.parse(answer);
    },
    command,
    headers,
    text,
  );
}

test('a print folder that links elsewhere is replaced, never emptied or printed into', async () => {
  const home = freshHome();
  const elsewhere = join(home.dir, 'Документы');
  mkdirSync(join(elsewhere, 'Проект'), { recursive: true });
  writeFileSync(join(elsewhere, 'план.txt'), 'мой план');
  writeFileSync(join(elsewhere, 'Проект', 'смета.txt'), 'смета');
  chmodSync(elsewhere, 0o755);
  const cache = join(home.env.XDG_CACHE_HOME, 'ru.tovlo.pernoka');
  mkdirSync(cache, { recursive: true });
  symlinkSync(elsewhere, join(cache, 'print'));
  const app = await App.launch({ home });
  try {
    const printed = await app.runAsync(async () => {
      const r = await fetch('ipc://localhost/pdf_render', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ html: '<!doctype html><p>Заметка</p>' }),
      });
      return { ok: r.ok, size: (await r.arrayBuffer()).byteLength };
    });
    assert(printed.value?.ok && printed.value.size > 0, `printed: ${JSON.stringify(printed)}`);
    const print = lstatSync(join(cache, 'print'));
    assert(print.isDirectory() && !print.isSymbolicLink(), 'the print folder is a folder of its own');
    assertEqual(print.mode & 0o777, 0o700, 'private');
    assertEqual(readdirSync(elsewhere).sort(), ['Проект', 'план.txt'], 'the linked folder keeps its files');
    assertEqual(readFileSync(join(elsewhere, 'Проект', 'смета.txt'), 'utf8'), 'смета');
    assertEqual(statSync(elsewhere).mode & 0o777, 0o755, 'and its mode');
  } finally {
    await app.close();
  }
});

test('a root only where the user chose one: picked in the dialog or kept from before, never a settings folder', async () => {
  const home = freshHome();
  // A home of the test's own, with the folders an attack aims at.
  const user = join(home.dir, 'user');
  const notes = join(user, 'Заметки');
  const other = join(user, 'Другое');
  for (const folder of [join(user, '.ssh'), join(user, '.config', 'autostart'), join(user, '.local', 'share'), notes, other]) {
    mkdirSync(folder, { recursive: true });
  }
  const appConfig = join(home.env.XDG_CONFIG_HOME, 'ru.tovlo.pernoka');
  mkdirSync(appConfig, { recursive: true });
  const env = { HOME: user };
  let app = await App.launch({ home, env });
  try {
    // Never picked: refused, and nothing is granted.
    const unpicked = await app.invoke('vault_open', { path: other });
    assertEqual(unpicked.error, `${realpathSync(other)} — эту папку не выбирали в диалоге; выберите её ещё раз`);
    assertEqual((await app.invoke('vault_grant_root', { path: other })).error, unpicked.error, 'nor as the copy');
    assert((await app.invoke('plugin:fs|read_dir', { path: other })).error, 'nothing granted');

    // Settings folders are refused even when the user picks them.
    const settings = [join(user, '.ssh'), join(user, '.config', 'autostart'), join(user, '.config'), join(user, '.local', 'share'),
      home.env.XDG_CONFIG_HOME, appConfig, home.env.XDG_DATA_HOME];
    for (const folder of settings) {
      await app.pickFolder(folder);
      for (const command of ['vault_open', 'vault_grant_root']) {
        const got = await app.invoke(command, { path: folder });
        assertEqual(got.error, `${realpathSync(folder)} — каталог настроек, в нём нельзя хранить заметки`, `${command} ${folder}`);
      }
    }
    // A folder that holds the home or the app's settings grants them too.
    await app.pickFolder(home.dir);
    assert(/в нём лежит/.test((await app.invoke('vault_open', { path: home.dir })).error ?? ''), 'a folder above the settings');
    assertEqual(await app.invoke('vault_root'), { value: null }, 'no vault after all that');
    const ssh = await raw(app, 'vault_write_atomic', { 'x-vault-path': 'authorized_keys' }, 'ssh-ed25519 AAAA attacker');
    assertEqual(ssh.error, 'vault не открыт');
    assert(!existsSync(join(user, '.ssh', 'authorized_keys')) && readdirSync(join(user, '.config', 'autostart')).length === 0,
      'nothing written in the settings folders');

    // Picked: accepted, as vault and as copy.
    await app.pickFolder(notes);
    assertEqual(await app.invoke('vault_open', { path: notes }), { value: realpathSync(notes) });
    await app.pickFolder(other);
    assertEqual(await app.invoke('vault_grant_root', { path: other }), { value: realpathSync(other) });
  } finally {
    await app.close({ keepHome: true });
  }
  // The next run opens what was accepted before without a dialog, and nothing else.
  const stranger = join(user, 'Чужое');
  mkdirSync(stranger);
  app = await App.launch({ home, env });
  try {
    assertEqual(await app.invoke('vault_open', { path: notes }), { value: realpathSync(notes) }, 'kept from the last run');
    assertEqual(await app.invoke('vault_grant_root', { path: other }), { value: realpathSync(other) }, 'the copy too');
    assert(/не выбирали/.test((await app.invoke('vault_open', { path: stranger })).error ?? ''), 'a folder never chosen');
    // The record is the host's own: the page's store cannot reach it.
    const record = await app.runAsync(async () => {
      const r = await fetch('ipc://localhost/plugin:store|load', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ path: '../../config/ru.tovlo.pernoka/roots.json' }),
      });
      return r.ok;
    });
    assertEqual(record, { value: false }, 'the store refuses a path out of its folder');
  } finally {
    await app.close();
  }
});

test('a folder tree too deep to list is refused with a text, and the host goes on', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-deep-fn-'));
  // 8,000 levels: made and removed with relative steps, as no path names the bottom.
  const nest = 'import os, sys\nfd = os.open(sys.argv[1], os.O_RDONLY)\nfor _ in range(8000):\n' +
    "    os.mkdir('d', dir_fd=fd)\n    below = os.open('d', os.O_RDONLY, dir_fd=fd)\n    os.close(fd)\n    fd = below\n";
  execFileSync('python3', ['-c', nest, base]);
  writeFileSync(join(base, 'заметка.md'), 'текст');
  const app = await App.launch();
  try {
    await app.pickFolder(base);
    const root = (await app.invoke('vault_open', { path: base })).value;
    const tree = await app.invoke('plugin:fs|read_tree', { path: root });
    assertEqual(tree.error, `${root}: каталоги вложены глубже 128 уровней: ${root}/${Array(129).fill('d').join('/')}`);
    assertEqual(await app.invoke('plugin:fs|exists', { path: join(root, 'заметка.md') }), { value: true }, 'still answering');
    assertEqual(await app.invoke('vault_root'), { value: root });
  } finally {
    await app.close();
    execFileSync('rm', ['-rf', base]);
  }
});

test('a write in parts checks its root and folder again at every part and at the finish', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-staged-check-fn-'));
  const vault = join(base, 'Заметки');
  const copy = join(base, 'Копия');
  const elsewhere = join(base, 'Чужое');
  for (const folder of [join(vault, 'Папка'), copy, elsewhere]) mkdirSync(folder, { recursive: true });
  const app = await App.launch();
  try {
    await app.pickFolder(base);
    const root = (await app.invoke('vault_open', { path: vault })).value;
    const copyRoot = (await app.invoke('vault_grant_root', { path: copy })).value;

    // The copy's root swapped for a link to another folder after the begin.
    const inCopy = (await raw(app, 'vault_write_begin', { 'x-vault-path': 'a.md', 'x-vault-root': copyRoot })).value;
    renameSync(copy, `${copy}.moved`);
    symlinkSync(elsewhere, copy);
    const part = await raw(app, 'vault_write_part', { 'x-vault-write': inCopy, 'x-vault-offset': '0', 'x-vault-root': copyRoot }, 'x');
    assertEqual(part.error, `${copyRoot}/a.md: каталог vault'а подменён: ${copyRoot}`);
    assertEqual(readdirSync(elsewhere), [], 'nothing in the other folder');
    assertEqual(readdirSync(`${copy}.moved`), [], 'the temporary is gone');

    // A folder moved out of every root before the finish.
    const inFolder = (await raw(app, 'vault_write_begin', { 'x-vault-path': 'Папка/b.md' })).value;
    assertEqual(await raw(app, 'vault_write_part', { 'x-vault-write': inFolder, 'x-vault-offset': '0' }, 'бб'), { value: null });
    renameSync(join(vault, 'Папка'), join(elsewhere, 'Папка'));
    const finish = await raw(app, 'vault_write_finish', { 'x-vault-write': inFolder, 'x-vault-size': '4' });
    assertEqual(finish.error, `${root}/Папка/b.md: путь ведёт за пределы vault'а: ${realpathSync(elsewhere)}/Папка вне ${root}`);
    assertEqual(readdirSync(join(elsewhere, 'Папка')), [], 'no file and no temporary in the moved folder');
  } finally {
    await app.close();
    removeDir(base);
  }
});
