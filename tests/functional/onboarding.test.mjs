// The real app on an empty profile: the welcome, the folder step, the folder dialog answered by the
// test build with a real folder, and the first note written into that folder on disk; the next start
// opens the same folder without onboarding.
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, freshHome, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

/** Clicks the button whose visible text is `label` (the kit draws it in a face span). */
function press(app, label) {
  return app.waitFor(
    new Function(
      `const button = [...document.querySelectorAll('button')].find((b) => (b.querySelector('.p-btn__face') ?? b).textContent.trim() === ${JSON.stringify(label)} && !b.disabled);
       if (!button) return false;
       button.click();
       return true;`,
    ),
  );
}

const routeOf = (app) => app.run(() => window.__pernokaDebug.controller.getState().route);
const notesIn = (folder) => readdirSync(folder).filter((name) => name.endsWith('.md'));

test('a first start on an empty profile reaches the first note in a folder chosen in the dialog', async () => {
  const home = freshHome();
  const vault = join(home.dir, 'Мои заметки');
  mkdirSync(vault, { recursive: true });
  const app = await App.launch({ home });
  try {
    await app.waitFor(() => {
      const debug = window.__pernokaDebug;
      return !!debug && !debug.controller.getState().booting;
    }, 20_000);
    assertEqual(await routeOf(app), { name: 'onboarding', step: 1 }, 'route on a first start');
    await app.waitFor(() => document.body.textContent.includes('Тихая комната для мыслей'));

    await press(app, 'Начать');
    await app.waitFor(() => document.body.textContent.includes('Где будут жить ваши заметки?'));
    app.answerDialogs({ folder: vault });
    await press(app, 'Выбрать папку');
    await app.waitFor(() => window.__pernokaDebug.controller.getState().route.name === 'note', 20_000);
    const route = await routeOf(app);

    // The chosen folder is the vault; the first note, untouched yet, is only a name there.
    const deadline = Date.now() + 10_000;
    while (!existsSync(join(vault, '.pernoka')) && Date.now() < deadline) await sleep(100);
    assert(existsSync(join(vault, '.pernoka')), 'the vault service folder');
    assertEqual(notesIn(vault), [], 'no file for the untouched first note');
    const asked = app.dialogsAsked().map((entry) => entry.kind);
    assertEqual(asked, ['folder'], 'dialogs asked');
    // The editor is a chunk of its own: the note's screen shows once it has loaded.
    await app.waitFor(() => document.body.textContent.includes('Локальный режим включён — можно писать'), 20_000);
    assert(!(await app.run(() => document.body.textContent.includes('Заметки не сохраняются на диск'))), 'no memory notice');

    // What the user writes in the editor reaches the file once the autosave's pause is over.
    const written = await app.runAsync(async () => {
      const { controller, editorView } = window.__pernokaDebug;
      const view = editorView();
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: 'написано в настоящем приложении' }, userEvent: 'input.type' });
      await new Promise((done) => setTimeout(done, 1000));
      await controller.settleWrites();
      return controller.getState().syncError;
    });
    assertEqual(written, { value: null }, 'the save');
    assert(readFileSync(join(vault, route.id), 'utf8').includes('написано в настоящем приложении'), 'the note file');
    // The web view paints a moment after the page's state has settled.
    await app.waitFor(() => document.body.textContent.includes('написано в настоящем приложении'));
    await sleep(500);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'onboarding-first-note.png'), await app.session.screenshot());
  } finally {
    await app.session.delete();
    await app.driver.stop();
  }

  // The next start opens the same folder, past the onboarding.
  const again = await App.launch({ home });
  try {
    await again.waitFor(() => {
      const debug = window.__pernokaDebug;
      return !!debug && !debug.controller.getState().booting && debug.controller.vaultRef !== null;
    }, 20_000);
    const state = await again.run(() => {
      const s = window.__pernokaDebug.controller.getState();
      return { route: s.route.name, notes: s.notes.length };
    });
    assertEqual(state, { route: 'list', notes: 1 }, 'the second start');
  } finally {
    await again.close();
  }
});
