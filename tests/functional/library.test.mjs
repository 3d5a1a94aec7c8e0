// The library screens in the real app: the notes list shows the notes of a real folder on disk, chosen
// in the library's folder tree, and a note deleted from the list's row menu lands in the vault's trash
// folder on disk (and leaves its own place).
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { App, freshHome, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

async function until(what, check, timeoutMs = 10_000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const value = await check();
    if (value) return value;
    await sleep(100);
  }
  throw new Error(`timed out waiting until ${what}`);
}

function vaultWith(home, files) {
  const vault = join(home.dir, 'Заметки');
  for (const [name, text] of Object.entries(files)) {
    mkdirSync(dirname(join(vault, name)), { recursive: true });
    writeFileSync(join(vault, name), text);
  }
  const data = join(home.env.XDG_DATA_HOME, 'ru.tovlo.pernoka');
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'prefs.json'), JSON.stringify({ 'desktop.vaultPath.local': vault, onboarded: true }));
  return vault;
}

/** The titles of the note rows the list pane shows. */
const rowTitles = (app) => app.run(() => [...document.querySelectorAll('.pa-row .pa-row__title')].map((el) => el.textContent));

test('the list shows the notes of a folder on disk, and a note deleted from the list lands in the trash folder', async () => {
  const home = freshHome();
  const vault = vaultWith(home, {
    'Работа/План.md': '# План\n\nсобрать отчёт',
    'Работа/Встреча.md': '# Встреча\n\nв четверг',
    'Дом/Покупки.md': '# Покупки\n\nхлеб',
  });
  const app = await App.launch({ home });
  try {
    await app.waitFor(() => {
      const debug = window.__pernokaDebug;
      return !!debug && !debug.controller.getState().booting && debug.controller.vaultRef !== null;
    }, 20_000);
    // The folder chosen in the library's tree, as a click does.
    await app.waitFor(() => [...document.querySelectorAll('[role=treeitem]')].some((el) => el.textContent.includes('Работа')));
    await app.run(() => [...document.querySelectorAll('[role=treeitem]')].find((el) => el.textContent.includes('Работа')).click());
    const titles = await until('the list shows the folder', async () => {
      const shown = await rowTitles(app);
      return shown.length === 2 ? shown : null;
    });
    assertEqual([...titles].sort(), ['Встреча', 'План'], 'the folder\'s notes');

    // The row menu opened as a right click does, and "Удалить" chosen.
    await app.run(() => {
      const row = [...document.querySelectorAll('.pa-row')].find((el) => el.textContent.includes('План'));
      row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    });
    await app.waitFor(() => [...document.querySelectorAll('[role=menuitem]')].some((el) => el.textContent === 'Удалить'));
    await app.run(() => [...document.querySelectorAll('[role=menuitem]')].find((el) => el.textContent === 'Удалить').click());

    const trash = join(vault, '.pernoka', 'trash');
    const trashed = await until('the note is in the trash folder', () =>
      existsSync(trash) ? readdirSync(trash).find((name) => name.endsWith('План.md')) : null,
    );
    assert(trashed, 'no trashed file');
    assert(!existsSync(join(vault, 'Работа', 'План.md')), 'the note stayed in its folder');
    const left = await until('the list drops the row', async () => {
      const shown = await rowTitles(app);
      return shown.length === 1 ? shown : null;
    });
    assertEqual(left[0], 'Встреча', 'the note left in the list');
  } finally {
    await app.close();
    home.remove();
  }
});
