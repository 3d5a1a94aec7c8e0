// The real app under Xvfb and its own session bus: second launches with files and links, files
// of the launch itself, a tray start, closing without a tray, and the global hotkey.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import {
  finish,
  launch,
  readOpenedFile,
  recordEvents,
  secondLaunch,
  seen,
  visibility,
  waitForEvent,
  installSlowFlush,
  requestClose,
} from './periphery-helpers.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

function scratch() {
  const dir = mkdtempSync(join(tmpdir(), 'pernoka-periphery-'));
  return { dir, remove: () => removeDir(dir) };
}

test('a second launch hands its relative file and its link to the running page and exits 0', async () => {
  const work = scratch();
  const app = await launch();
  try {
    await recordEvents(app);
    mkdirSync(join(work.dir, 'notes'));
    writeFileSync(join(work.dir, 'notes', 'Заметка.md'), '# Из системы\n');
    const link = 'PERNOKA://auth?token=secret-1';
    const second = await secondLaunch(['pernoka-desktop', 'Заметка.md', 'folder-that-is-missing', '-x', link], {
      cwd: join(work.dir, 'notes'),
    });
    assertEqual(second.code, 0, `second launch exit code (output: ${second.output})`);
    const absolute = join(work.dir, 'notes', 'Заметка.md');
    const files = await waitForEvent(app, 'pernoka://open-file');
    assertEqual(files, [['pernoka://open-file', [absolute]]], 'one open-file event with the absolute path');
    const links = await waitForEvent(app, 'pernoka://auth-callback');
    assertEqual(links, [['pernoka://auth-callback', link]], 'the link, letter case kept');
    assertEqual(await visibility(app), 'visible', 'the window came forward');

    // The announced file reads back whole; any other path is refused.
    assertEqual(await readOpenedFile(app, absolute), { value: '# Из системы\n' });
    const other = await readOpenedFile(app, '/etc/hostname');
    assert(/^\/etc\/hostname: /.test(other.error ?? ''), `unannounced path refused: ${JSON.stringify(other)}`);
    // The page empties the host's held links when their event comes, so this take may find the link
    // still held or already taken; either way the host hands it once.
    const taken = (await app.invoke('auth_take')).value;
    assert(taken.length === 0 || (taken.length === 1 && taken[0] === link), `held links: ${JSON.stringify(taken)}`);
    assertEqual(await app.invoke('auth_take'), { value: [] });

    // Only the program path: the window comes forward and nothing is sent.
    const before = (await seen(app)).length;
    assertEqual((await secondLaunch(['pernoka-desktop'], { cwd: work.dir })).code, 0);
    await sleep(500);
    assertEqual((await seen(app)).length, before, 'no event for a bare second launch');
  } finally {
    await finish(app);
    work.remove();
  }
});

test('files given at launch wait until the page listens, and show the window at once', async () => {
  const work = scratch();
  const note = join(work.dir, 'старт.md');
  writeFileSync(note, 'текст');
  const app = await launch({ args: [note, '--tray'] });
  try {
    // The page listens from its first moment: the held event becomes its first intent, which the
    // shell reads through the host and offers in its folder picker.
    const offered = await app.waitFor(() => document.querySelector('[role="dialog"] h2')?.textContent ?? null);
    assertEqual(offered, 'Куда сохранить «старт.md»');
    assertEqual(await visibility(app), 'visible', 'a file argument shows the window even on a tray start');
  } finally {
    await finish(app);
    work.remove();
  }
});

test('"--tray" starts hidden: neither shell_ready nor the 2.5 s reveal shows the window', async () => {
  const app = await launch({ args: ['--tray'] });
  try {
    assertEqual(await app.invoke('shell_ready'), { value: null });
    await sleep(3200);
    assertEqual(await visibility(app), 'hidden');
  } finally {
    await finish(app);
  }
});

test('without a tray host, closing really closes even with launch at login on, after the page flushed', async () => {
  const app = await launch();
  try {
    await app.waitFor(() => document.visibilityState === 'visible', 5000);
    const labels = { quickNote: 'q', open: 'o', autostart: 'a', quit: 'x', tooltip: 't' };
    assertEqual(await app.invoke('tray_init', { labels }), { value: null }, 'the item is served even with no host');
    const autostart = join(app.home.env.XDG_CONFIG_HOME, 'autostart');
    mkdirSync(autostart, { recursive: true });
    writeFileSync(join(autostart, 'ru.tovlo.pernoka.desktop'), '[Desktop Entry]\nType=Application\nExec=x --tray\n');
    await installSlowFlush(app, 300, 'flushedOnClose');
    await requestClose(app);
    assertEqual(await app.exitCode(), 0, 'the process ended with 0');
    const prefs = JSON.parse(
      execFileSync('cat', [join(app.home.env.XDG_DATA_HOME, 'ru.tovlo.pernoka', 'prefs.json')], { encoding: 'utf8' }),
    );
    assertEqual(prefs.flushedOnClose, true, 'the page flushed before the window closed');
  } finally {
    await finish(app);
  }
});

test('xdotool ctrl+alt+n brings the window forward and the page gets pernoka://global-hotkey', async () => {
  // A tray start: the window is hidden until something brings it forward.
  const app = await launch({ args: ['--tray'] });
  try {
    await recordEvents(app);
    await sleep(500);
    assertEqual(await visibility(app), 'hidden');
    assertEqual(await app.invoke('hotkey_register', { accelerator: 'Ctrl+Alt+N' }), { value: null });
    assertEqual(await app.invoke('hotkey_register', { accelerator: 'Ctrl+Alt+N' }), { value: null }, 'twice');
    const noKey = await app.invoke('hotkey_register', { accelerator: 'Ctrl+Alt' });
    assert(/^не удалось занять сочетание Ctrl\+Alt: /.test(noKey.error ?? ''), `no main key: ${JSON.stringify(noKey)}`);

    execFileSync('xdotool', ['key', 'ctrl+alt+n']);
    const presses = await waitForEvent(app, 'pernoka://global-hotkey');
    await sleep(300);
    assertEqual(
      (await seen(app)).filter(([n]) => n === 'pernoka://global-hotkey'),
      [['pernoka://global-hotkey', 'Ctrl+Alt+N']],
      `one press, one event (${JSON.stringify(presses)})`,
    );
    assertEqual(await visibility(app), 'visible');
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'periphery-hotkey.png'), await app.session.screenshot());

    assertEqual(await app.invoke('hotkey_unregister', { accelerator: 'Ctrl+Alt+N' }), { value: null });
    execFileSync('xdotool', ['key', 'ctrl+alt+n']);
    await sleep(500);
    assertEqual((await seen(app)).filter(([n]) => n === 'pernoka://global-hotkey').length, 1, 'released');
    const again = await app.invoke('hotkey_unregister', { accelerator: 'Ctrl+Alt+N' });
    assert(/^не удалось освободить сочетание Ctrl\+Alt\+N: /.test(again.error ?? ''), JSON.stringify(again));
  } finally {
    await finish(app);
  }
});
