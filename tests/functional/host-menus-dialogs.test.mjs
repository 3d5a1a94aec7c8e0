// The host's own menus and dialogs in the real window, used as a person uses them, with the mouse
// and keys on the X display: the main view's context menu keeps only the editing items, in the
// app's language, and shows nothing where nothing can be edited or copied; the folder dialog
// carries the page's title and buttons and takes a folder path typed into its location field.
import { mkdirSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import { App, freshHome, homeWithVault, sleep } from './lib/app.mjs';
import { assertEqual, test } from './lib/harness.mjs';
import { geometry, mainWindows, startWindowManager, until, x } from './lib/x11.mjs';

const windowNamed = async (name) =>
  (await x('xdotool', 'search', '--onlyvisible', '--name', `^${name}$`).catch(() => '')).split('\n').filter(Boolean)[0];

/** A right click at the middle of the page's element (the first of the selector holding the text), on the real pointer. */
async function rightClick(app, win, selector, text = '') {
  const at = await app.run((s, t) => {
    const el = [...document.querySelectorAll(s)].find((e) => e.textContent.includes(t));
    const r = el.getBoundingClientRect();
    return { x: Math.round(r.left + Math.min(r.width / 2, 40)), y: Math.round(r.top + r.height / 2) };
  }, selector, text);
  await x('xdotool', 'windowactivate', '--sync', win);
  await x('xdotool', 'mousemove', '--window', win, String(at.x), String(at.y));
  await x('xdotool', 'click', '3');
}

/** The items of the main view's context menus shown since `from` (one list per right click). */
const menus = (app, from = 0) =>
  app.dialogsAsked().filter((d) => d.kind === 'context-menu').slice(from).map((d) => d.asked.items.map((i) => (i === '-' ? i : i.label)));

test("the main view's own context menu: editing items alone, in Russian, none where nothing is editable or selected", async () => {
  const wm = await startWindowManager();
  const { home } = homeWithVault({ 'План.md': '# План\n\nкупить хлеб\n' });
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    await app.waitFor(() => document.querySelectorAll('.pa-row').length > 0);
    const win = await until('the main window is visible', async () => (await mainWindows())[0], 10_000);
    // Marks this load of the page: a reload would drop it.
    await app.run(() => (window.__menuTestLoad = 1));

    // Plain text of the page, nothing selected: no menu (no Back, Forward, Stop or Reload).
    const before = menus(app).length;
    await rightClick(app, win, '.p-empty');
    await until('the right click reached the host', () => menus(app).length > before);
    assertEqual(menus(app, before), [[]], 'no menu over plain text');

    // A note's row has the app's own menu, as before, and the host adds none of its own.
    const rows = menus(app).length;
    await rightClick(app, win, '.pa-row', 'купить хлеб');
    await app.waitFor(() => !!document.querySelector('[role="menu"] [role="menuitem"]'), 5_000);
    await sleep(300);
    assertEqual(menus(app, rows).filter((items) => items.length > 0), [], "over the row only the app's own menu");
    await x('xdotool', 'key', 'Escape');
    await app.waitFor(() => !document.querySelector('[role="menu"]'), 5_000);

    // In the editor with a word selected: cut, copy, paste and select all, in Russian.
    await app.run(() => window.__pernokaDebug.controller.openNote('План.md'));
    await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content'), 10_000);
    await app.run(() => document.querySelector('.pa-editor .cm-content').focus());
    await x('xdotool', 'windowactivate', '--sync', win);
    await x('xdotool', 'key', '--delay', '40', 'ctrl+End', 'ctrl+shift+Left');
    const inEditor = menus(app).length;
    await rightClick(app, win, '.pa-editor .cm-line:last-child');
    await until("the editor's menu was asked for", () => menus(app).length > inEditor);
    const shown = menus(app, inEditor)[0];
    assertEqual(shown.filter((l) => l !== '-'), ['Вырезать', 'Копировать', 'Вставить', 'Выделить всё'], `the editor's menu: ${JSON.stringify(shown)}`);
    await sleep(500); // the menu is up: a look at the screen shows it
    await x('xdotool', 'key', 'Escape');
    assertEqual(await app.run(() => window.__menuTestLoad), 1, 'the page was never loaded again');
  } finally {
    await app.close();
    wm.kill();
  }
});

test("the folder dialog shows the page's title and buttons, and takes a folder path typed into its location field by Enter or «Открыть»", async () => {
  const wm = await startWindowManager();
  const home = freshHome();
  const app = await App.launch({ home });
  try {
    // Latin names: the X keyboard's typing of Cyrillic letters is not reliable.
    for (const how of ['Enter', 'Открыть']) {
      const folder = join(home.dir, how === 'Enter' ? 'typed-enter' : 'typed-button');
      mkdirSync(folder);
      const picked = app.invoke('plugin:dialog|open', { directory: true, title: 'Где хранить заметки', acceptLabel: 'Открыть', cancelLabel: 'Отмена' });
      const dialog = await until('the folder dialog shows under its title', () => windowNamed('Где хранить заметки'), 10_000);
      await x('xdotool', 'windowactivate', '--sync', dialog);
      await sleep(300);
      await x('xdotool', 'key', 'ctrl+l');
      await sleep(300);
      await x('xdotool', 'type', '--delay', '30', '--', realpathSync(folder));
      await sleep(500);
      if (how === 'Enter') {
        await x('xdotool', 'key', 'Return');
      } else {
        // The confirming button sits at the dialog's lower right corner.
        const size = await geometry(dialog);
        await x('xdotool', 'mousemove', '--window', dialog, String(size.width - 55), String(size.height - 26));
        await x('xdotool', 'click', '1');
      }
      assertEqual(await picked, { value: realpathSync(folder) }, `the typed folder, taken by ${how}`);
      await until('the dialog has closed', async () => !(await windowNamed('Где хранить заметки')), 5_000);
    }
    const asked = app.dialogsAsked().filter((d) => d.kind === 'folder');
    assertEqual(asked.map((d) => [d.asked.title, d.asked.accept, d.asked.cancel, d.answered]), [
      ['Где хранить заметки', 'Открыть', 'Отмена', false],
      ['Где хранить заметки', 'Открыть', 'Отмена', false],
    ]);
  } finally {
    await app.close();
    wm.kill();
    home.remove();
  }
});
