// The library screens in the real app: the notes list shows the notes of a real folder on disk, chosen
// in the library's folder tree, and a note deleted from the list's row menu lands in the vault's trash
// folder on disk (and leaves its own place).
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { App, homeWithVault, sleep } from './lib/app.mjs';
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

/** The titles of the note rows the list pane shows. */
const rowTitles = (app) => app.run(() => [...document.querySelectorAll('.pa-row .pa-row__title')].map((el) => el.textContent));

test('the list shows the notes of a folder on disk, and a note deleted from the list lands in the trash folder', async () => {
  const { home, vault } = homeWithVault({
    'Работа/План.md': '# План\n\nсобрать отчёт',
    'Работа/Встреча.md': '# Встреча\n\nв четверг',
    'Дом/Покупки.md': '# Покупки\n\nхлеб',
  });
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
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
