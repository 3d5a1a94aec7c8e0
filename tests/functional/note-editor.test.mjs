// The note editor in the real app: keys typed into a note through the web view reach the vault file
// on disk, and a keystroke typed right before the window is minimised is on disk once the page is
// hidden. Key input goes through WebDriver's element keys; the window is minimised under a window
// manager (openbox, xdotool), which hides the page as a user's minimise does.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, homeWithVault } from './lib/app.mjs';
import { assert, test } from './lib/harness.mjs';
import { startWindowManager, until, x } from './lib/x11.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

/** Keys typed into the element of the selector through WebDriver, as keyboard events in the web view. */
async function typeInto(app, selector, text) {
  const found = await app.driver.request('POST', app.session.path('/element'), { using: 'css selector', value: selector });
  const id = Object.values(found)[0];
  await app.driver.request('POST', app.session.path(`/element/${id}/value`), { text });
}

async function openNote(app, path) {
  await app.waitForVault();
  await app.run((p) => window.__pernokaDebug.controller.openNote(p), path);
  await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content'), 10_000);
}

test('keys typed into a note reach its file on disk, and minimising the window saves the last keystroke at once', async () => {
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({ 'План.md': '# План\n\nкупить хлеб' });
  const file = join(vault, 'План.md');
  const app = await App.launch({ home });
  try {
    await openNote(app, 'План.md');
    await typeInto(app, '.cm-content', '\uE010 и молоко');
    await until('the typed words are in the file', () => readFileSync(file, 'utf8').includes('купить хлеб и молоко'));

    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'note-editor-window.png'), await app.session.screenshot());

    // One more keystroke, and the window minimised at once: the hidden page hands it over.
    const id = (await until('the main window is visible', async () => (await x('xdotool', 'search', '--onlyvisible', '--name', '^ПЕРНОКА$').catch(() => '')).split('\n')[0]));
    await typeInto(app, '.cm-content', '!');
    const typed = Date.now();
    await x('xdotool', 'windowminimize', id);
    await until('the page is hidden', async () => (await app.run(() => document.visibilityState)) === 'hidden');
    await until('the last keystroke is in the file', () => readFileSync(file, 'utf8').includes('и молоко!'));
    console.log(`  the last keystroke reached the disk ${Date.now() - typed} ms after it was typed`);
    assert(readFileSync(file, 'utf8').startsWith('# План\n\nкупить хлеб и молоко!'), readFileSync(file, 'utf8'));
  } finally {
    await app.close();
    wm.kill();
  }
});
