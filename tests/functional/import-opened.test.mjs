// The real app under Xvfb and its own session bus: a note file given to the program at a cold
// start, and one handed over by a second launch with a path relative to that launch's folder, each
// offered in the folder picker and ending as an imported note in the folder picked there.
import { mkdirSync, readFileSync, existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { secondLaunch } from './periphery-helpers.mjs';

/** Waits for the picker's title and picks the folder of that name, or the root with null. */
async function pickInPicker(app, title, folder) {
  const shown = await app.waitFor(() => document.querySelector('[role="dialog"] h2')?.textContent ?? null, 20_000);
  assertEqual(shown, title, 'the picker names the file');
  const clicked = await app.run((name) => {
    const dialog = document.querySelector('[role="dialog"]');
    const target =
      name === null
        ? [...dialog.querySelectorAll('button')].find((button) => button.textContent.includes('В корень'))
        : [...dialog.querySelectorAll('[role="treeitem"]')].find((item) => item.textContent.trim() === name);
    target?.click();
    return target !== undefined;
  }, folder);
  assert(clicked, `no ${folder ?? 'root'} in the picker`);
}

/** Waits until the file exists and the page shows a note at that vault path; answers the file's text. */
async function importedNote(app, file, vaultPath) {
  const end = Date.now() + 15_000;
  while (Date.now() < end && !existsSync(file)) await sleep(100);
  assert(existsSync(file), `${file} was not written`);
  const opened = await app.waitFor(
    new Function(`const route = window.__pernokaDebug?.controller.getState().route; return route?.name === 'note' && route.id === ${JSON.stringify(vaultPath)};`),
  );
  assert(opened, `the note ${vaultPath} opened`);
  return readFileSync(file, 'utf8');
}

test('a note given at a cold start and one from a second launch with a relative path both end in the picked folder', async () => {
  const { home, vault } = homeWithVault({ 'Работа/План.md': '# План\n' });
  const outside = join(home.dir, 'Загрузки');
  mkdirSync(outside);
  writeFileSync(join(outside, 'note.md'), '# Из системы\n\nпри запуске\n');
  writeFileSync(join(outside, 'второй.txt'), 'второй запуск\n');
  const app = await App.launch({ args: [join(outside, 'note.md')], home, env: { PERNOKA_SINGLE_INSTANCE: '1' } });
  try {
    await app.waitForVault();
    await pickInPicker(app, 'Куда сохранить «note.md»', 'Работа');
    assertEqual(await importedNote(app, join(vault, 'Работа', 'note.md'), 'Работа/note.md'), '# Из системы\n\nпри запуске\n');

    const second = await secondLaunch(['pernoka-desktop', 'второй.txt'], { cwd: outside, env: { ...home.env, PERNOKA_SINGLE_INSTANCE: '1' } });
    assertEqual(second.code, 0, `second launch: ${second.output}`);
    await pickInPicker(app, 'Куда сохранить «второй.txt»', null);
    assertEqual(await importedNote(app, join(vault, 'второй.md'), 'второй.md'), 'второй запуск\n');
    // The files themselves stay where they were.
    assert(existsSync(join(outside, 'note.md')) && existsSync(join(outside, 'второй.txt')), 'the opened files stay');
  } finally {
    await app.close();
  }
});
