// The quick note in the real app under Xvfb: Ctrl+Alt+N pressed while another program's window has
// the focus brings the main window forward with the sheet open, and what is typed there is saved as
// a note; the tray's quick-note item (a stand-in tray host on the test's session bus) opens it too.
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { startWindowManager, until, x } from './lib/x11.mjs';
import { recordEvents, sni, startWatcher, visibility } from './periphery-helpers.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

// The app on a vault with one note in a folder; `vault` is the vault folder.
async function vaultLaunch({ args = [] } = {}) {
  const { home, vault } = homeWithVault({ 'Работа/План.md': '# План\n\nтекст\n' });
  const app = await App.launch({ home, args });
  app.vault = vault;
  return app;
}

const quickNoteOpen = (app) => app.run(() => window.__pernokaDebug.controller.getState().quickNoteOpen);

// The page has booted, opened its vault and set up its shell (the hotkey and the tray come a moment
// after the first render).
async function ready(app) {
  await app.waitForVault(30_000);
  await app.waitFor(() => typeof window.__pernokaFlush === 'function', 20_000);
  await sleep(1500);
}

const activeName = async () => x('xdotool', 'getactivewindow', 'getwindowname').catch(() => '');

test('Ctrl+Alt+N with another window focused brings the main window forward with the quick note, which saves a note', async () => {
  const wm = await startWindowManager();
  const other = spawn('xmessage', ['-name', 'other-program', '-title', 'other-program', 'another program'], { stdio: 'ignore' });
  let app = null;
  try {
    app = await vaultLaunch();
    await recordEvents(app);
    await ready(app);
    assertEqual(await quickNoteOpen(app), false);

    const [otherId] = (await until('the other window shows', () => x('xdotool', 'search', '--name', '^other-program$').catch(() => ''))).split('\n');
    await x('xdotool', 'windowactivate', '--sync', otherId);
    await until('the other window has the focus', async () => (await activeName()) === 'other-program');

    execFileSync('xdotool', ['key', 'ctrl+alt+n']);
    await app.waitFor(() => window.__pernokaDebug.controller.getState().quickNoteOpen, 10_000);
    assertEqual(await visibility(app), 'visible');
    await until('the main window has the focus', async () => (await activeName()) === 'ПЕРНОКА');
    await app.waitFor(() => document.activeElement?.classList.contains('pa-quick__text'), 5_000);

    // Typed as a user types: real key events into the focused text area, saved by Ctrl+Enter.
    execFileSync('xdotool', ['type', '--delay', '40', 'Call the plumber']);
    await app.waitFor(() => document.querySelector('.pa-quick__text')?.value === 'Call the plumber', 5_000);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'quick-note-hotkey.png'), await app.session.screenshot());
    execFileSync('xdotool', ['key', 'ctrl+Return']);
    const saved = join(app.vault, 'Call the plumber.md');
    await until('the note is written', () => existsSync(saved), 10_000);
    assert(readFileSync(saved, 'utf8').includes('Call the plumber'), readFileSync(saved, 'utf8'));
    assertEqual(await quickNoteOpen(app), false, 'saving closes the sheet');
  } finally {
    await app?.close();
    other.kill();
    wm.kill();
  }
});

test("the tray's quick-note item brings the window forward with the quick note open", async () => {
  const watcher = await startWatcher();
  let app = null;
  try {
    app = await vaultLaunch({ args: ['--tray'] });
    await ready(app);
    // The page has set up its own tray, with its texts.
    const item = await watcher.registered();
    const menu = await sni('menu', item);
    const entry = menu.find((e) => e.label === 'Быстрая заметка');
    assert(entry, `the menu has the item: ${JSON.stringify(menu)}`);
    assertEqual(await visibility(app), 'hidden', 'a tray start keeps the window hidden');
    assertEqual(await quickNoteOpen(app), false);

    await sni('click', item, entry.id);
    await app.waitFor(() => window.__pernokaDebug.controller.getState().quickNoteOpen, 10_000);
    await app.waitFor(() => document.visibilityState === 'visible', 10_000);
    await app.waitFor(() => !!document.querySelector('.pa-quick__text'), 5_000);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'quick-note-tray.png'), await app.session.screenshot());
  } finally {
    await app?.close();
    await watcher.stop();
  }
});
