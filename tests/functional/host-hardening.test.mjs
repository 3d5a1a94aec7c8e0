// The host against damaged start-up files, dialogs answered by the test, files handed over as
// file:// URIs, and a vault folder swapped or refused, in the real app.
import { execFileSync } from 'node:child_process';
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  realpathSync,
  renameSync,
  symlinkSync,
  writeFileSync,
} from 'node:fs';
import { homedir, tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { App, freshHome, removeDir, sleep, startKeyring } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { finish, launch, readOpenedFile, secondLaunch } from './periphery-helpers.mjs';

const appFolder = (home, xdg) => {
  const dir = join(home.env[xdg], 'ru.tovlo.pernoka');
  mkdirSync(dir, { recursive: true });
  return dir;
};

// The page's own view of the window and of the preference store.
const windowBox = (app) => app.run(() => ({ w: window.outerWidth, h: window.outerHeight, sw: screen.width, sh: screen.height }));
const prefsKeys = (app) =>
  app.runAsync(async () => {
    const call = async (cmd, args) => {
      const r = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify(args),
      });
      const text = await r.text();
      if (!r.ok) throw new Error(JSON.parse(text));
      return JSON.parse(text);
    };
    const rid = await call('plugin:store|load', { path: 'prefs.json' });
    return call('plugin:store|keys', { rid });
  });

test('start-up survives damaged window-state and preference files, with defaults', async () => {
  const cases = [
    {
      what: 'wrong types and a window far larger than the screen; prefs.json a FIFO',
      state: (file) => writeFileSync(file, JSON.stringify({ main: { width: 100000, height: 20000, x: 50000, y: 'no', maximized: 'yes', fullscreen: null } })),
      prefs: (file) => execFileSync('mkfifo', [file]),
      stateAside: false,
      prefsAside: false,
    },
    {
      what: 'window state a FIFO; prefs.json not JSON',
      state: (file) => execFileSync('mkfifo', [file]),
      prefs: (file) => writeFileSync(file, '{"locale": "ru"'),
      stateAside: false,
      prefsAside: true,
    },
    {
      what: 'window state not JSON; prefs.json huge',
      state: (file) => writeFileSync(file, '\u0000\u0001'),
      prefs: (file) => execFileSync('truncate', ['-s', '2G', file]),
      stateAside: true,
      prefsAside: true,
    },
  ];
  for (const c of cases) {
    const home = freshHome();
    const config = appFolder(home, 'XDG_CONFIG_HOME');
    const data = appFolder(home, 'XDG_DATA_HOME');
    c.state(join(config, '.window-state.json'));
    c.prefs(join(data, 'prefs.json'));
    const app = await App.launch({ home });
    try {
      const box = await windowBox(app);
      assert(box.w > 0 && box.w <= box.sw && box.h <= box.sh, `${c.what}: the window fits the screen: ${JSON.stringify(box)}`);
      // Nothing of the damaged file was read (the page may have stored its own defaults since).
      const keys = await prefsKeys(app);
      assert(Array.isArray(keys.value) && !keys.value.includes('locale'), `${c.what}: a fresh preference store: ${JSON.stringify(keys)}`);
      const aside = (dir, name) => readdirSync(dir).some((f) => f.startsWith(`${name}.damaged-`));
      assertEqual(aside(config, '.window-state.json'), c.stateAside, `${c.what}: window state kept aside`);
      assertEqual(aside(data, 'prefs.json'), c.prefsAside, `${c.what}: prefs kept aside`);
      assert(/не прочитан|повреждён/.test(app.output) || !c.prefsAside, `${c.what}: a log line: ${app.output.slice(-2000)}`);
    } finally {
      await app.close();
    }
  }
});

test('dialogs answered by the test: folder, message and save', async () => {
  const work = mkdtempSync(join(tmpdir(), 'pernoka-dialogs-'));
  const app = await App.launch();
  try {
    app.answerDialogs({ folder: work, message: 'Удалить' });
    assertEqual(await app.invoke('plugin:dialog|open', { directory: true, title: 'Где хранить заметки' }), { value: work });
    assertEqual(
      await app.invoke('plugin:dialog|message', { message: 'Удалить заметку?', buttons: ['Удалить', 'Отмена'] }),
      { value: 'Удалить' },
    );
    app.answerDialogs({ folder: null, message: null });
    assertEqual(await app.invoke('plugin:dialog|open', { directory: true }), { value: null }, 'cancelled');
    assertEqual(
      await app.invoke('plugin:dialog|message', { message: 'Удалить заметку?', buttons: ['Удалить', 'Отмена'] }),
      { value: 'Отмена' },
      'closed without a button',
    );

    const target = join(work, 'Экспорт.md');
    const save = (answers) => {
      app.answerDialogs(answers);
      return app.runAsync(async () => {
        const r = await fetch('ipc://localhost/save_file', {
          method: 'POST',
          headers: { 'content-type': 'application/octet-stream', 'x-save-name': encodeURIComponent('Заметка.md') },
          body: new TextEncoder().encode('# Экспорт\n'),
        });
        const text = await r.text();
        if (!r.ok) throw new Error(JSON.parse(text));
        return JSON.parse(text);
      });
    };
    assertEqual(await save({ save: null }), { value: false }, 'save cancelled');
    assert(!existsSync(target), 'nothing written when cancelled');
    assertEqual(await save({ save: target }), { value: true });
    assertEqual(readFileSync(target, 'utf8'), '# Экспорт\n');
    assertEqual(await save({ save: null }), { value: false }, 'asked again');

    const asked = app.dialogsAsked();
    assertEqual(asked.map((d) => d.kind), ['folder', 'message', 'folder', 'message', 'save', 'save', 'save']);
    // The page's title, and the buttons in the app's language; without a title of the page's, the
    // app's own, never the toolkit's English one.
    assertEqual([asked[0].asked.title, asked[0].asked.accept, asked[0].asked.cancel], ['Где хранить заметки', 'Открыть', 'Отмена']);
    assertEqual([asked[2].asked.title, asked[2].asked.accept, asked[2].asked.cancel], ['Выбор папки', 'Открыть', 'Отмена']);
    // Its own title, never the program's file name; first in the documents folder (none in this
    // test's home: the home), then where the last file went.
    assertEqual(asked[4].asked, {
      accept: 'Сохранить', cancel: 'Отмена', defaultName: 'Заметка.md', extension: 'md', folder: homedir(), title: 'Сохранить как',
    });
    assertEqual(asked[6].asked.folder, work, 'the last folder used');
  } finally {
    await app.close();
    removeDir(work);
  }
});

test('the Hello confirmation answered by the test: enrolment and unlock, declined and confirmed', async () => {
  const keyring = startKeyring();
  const app = await App.launch();
  try {
    const secret = [1, 2, 3, 250];
    app.answerDialogs({ hello: false });
    assertEqual((await app.invoke('hello_enroll', { keyId: 'vault', secret })).error, 'Windows Hello не подтвердил личность');
    assertEqual(await app.invoke('hello_unlock', { keyId: 'vault' }), { value: null }, 'nothing enrolled, nothing asked');
    app.answerDialogs({ hello: true });
    assertEqual(await app.invoke('hello_enroll', { keyId: 'vault', secret }), { value: null });
    assertEqual(await app.invoke('hello_unlock', { keyId: 'vault' }), { value: secret });
    app.answerDialogs({ hello: false });
    assertEqual(await app.invoke('hello_unlock', { keyId: 'vault' }), { value: null }, 'declined unlock');
    assertEqual(
      app.dialogsAsked().map((d) => `${d.kind}:${d.asked.prompt}`),
      ['hello:enroll', 'hello:enroll', 'hello:unlock', 'hello:unlock'],
    );
    assertEqual(await app.invoke('hello_remove', { keyId: 'vault' }), { value: null });
  } finally {
    await app.close();
    keyring.stop();
  }
});

test('a file handed over as a file:// URI opens like its path, at launch and from a second launch', async () => {
  const work = mkdtempSync(join(tmpdir(), 'pernoka-uri-'));
  const note = join(work, 'Заметка с пробелом.md');
  const later = join(work, 'Вторая #1.md');
  writeFileSync(note, 'текст');
  writeFileSync(later, 'вторая');
  const remote = 'file://elsewhere.example/x.md';
  const app = await launch({ args: [pathToFileURL(note).href, remote] });
  try {
    // Only files the host announced to the page read back: the URI's file was, as its path.
    assertEqual(await readOpenedFile(app, note), { value: 'текст' });
    const other = await readOpenedFile(app, remote);
    assert(/не открывали/.test(other.error ?? ''), `a remote file:// URI is no local file: ${JSON.stringify(other)}`);
    const second = await secondLaunch(['pernoka-desktop', pathToFileURL(later).href], { cwd: tmpdir() });
    assertEqual(second.code, 0, `second launch: ${second.output}`);
    let read;
    for (let i = 0; i < 50; i++) {
      read = await readOpenedFile(app, later);
      if (read.value) break;
      await sleep(100);
    }
    assertEqual(read, { value: 'вторая' });
  } finally {
    await finish(app);
    removeDir(work);
  }
});

test('the vault stays the vault: a swapped root, refused roots, a root never removed', async () => {
  const base = mkdtempSync(join(tmpdir(), 'pernoka-root-'));
  const vault = join(base, 'Vault');
  const other = join(base, 'Other');
  mkdirSync(vault);
  mkdirSync(other);
  writeFileSync(join(other, 'keep.md'), 'keep');
  const app = await App.launch();
  const write = (relative, text) =>
    app.runAsync(
      async (path, body) => {
        const r = await fetch('ipc://localhost/vault_write_atomic', {
          method: 'POST',
          headers: { 'content-type': 'application/octet-stream', 'x-vault-path': encodeURIComponent(path) },
          body: new TextEncoder().encode(body),
        });
        const answer = JSON.parse(await r.text());
        if (!r.ok) throw new Error(answer);
        return answer;
      },
      relative,
      text,
    );
  try {
    const root = realpathSync(vault);
    await app.pickFolder(vault);
    assertEqual(await app.invoke('vault_open', { path: vault }), { value: root });
    assertEqual((await write('Notes/a.md', 'a')).value?.size, 1, 'the written size');

    // Refused as roots; the vault stays open.
    for (const folder of ['/', '/etc', '/usr', '/bin', '/var', homedir()]) {
      const opened = await app.invoke('vault_open', { path: folder });
      assert(/системный каталог|домашний каталог/.test(opened.error ?? ''), `${folder} refused: ${JSON.stringify(opened)}`);
      const copy = await app.invoke('vault_grant_root', { path: folder });
      assert(/системный каталог|домашний каталог/.test(copy.error ?? ''), `${folder} refused as the copy: ${JSON.stringify(copy)}`);
    }
    assertEqual(await app.invoke('vault_root'), { value: root });

    // The root itself is never removed or renamed through the file-system facility.
    const removed = await app.invoke('plugin:fs|remove', { path: root, recursive: true });
    assertEqual(removed.error, `${root}: открытый каталог нельзя удалить или переименовать`);
    const renamed = await app.invoke('plugin:fs|rename', { oldPath: root, newPath: join(root, 'inside') });
    assert(renamed.error, 'a rename of the root is refused');
    assertEqual(readFileSync(join(root, 'Notes/a.md'), 'utf8'), 'a', 'the vault is whole');

    // The vault folder swapped for a link to another folder: writes are refused, nothing lands there.
    renameSync(vault, join(base, 'Vault.moved'));
    symlinkSync(other, vault);
    const swapped = await write('Notes/b.md', 'b');
    assertEqual(swapped.error, `${root}/Notes/b.md: каталог vault'а подменён: ${root}`);
    assertEqual(readdirSync(other), ['keep.md'], 'nothing written in the other folder');
    assertEqual(readdirSync(join(base, 'Vault.moved/Notes')), ['a.md'], 'nothing added to the moved vault');
    const read = await app.invoke('plugin:fs|read_dir', { path: root });
    assert(read.error, `the swapped root is not listed: ${JSON.stringify(read)}`);
  } finally {
    await app.close();
    removeDir(base);
  }
});
