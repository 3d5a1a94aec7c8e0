// The first start in Chromium against the fake host: the welcome, the folder step, the folder dialog
// answering a folder and the first note, written into it once typed into; the cancel road, going on in memory with
// its notice, and the notes carried into a folder picked from the notice. Screenshots of each step
// go to test-results/onboarding.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, withPage } from './harness.mjs';

const FOLDER = '/home/user/Заметки';
const outDir = join(repo, 'test-results/onboarding');

/** An empty profile with one folder on the disk that the dialog may answer. */
function seedEmpty({ folder }) {
  globalThis.__fakeHost.fs.addDir(folder);
}

async function firstStart(env, page) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width: 1100, height: 800 });
  await page.goto(`${env.baseUrl}/`);
  await page.waitForFunction(() => {
    const debug = globalThis.__pernokaDebug;
    return debug && !debug.controller.getState().booting;
  });
  await page.evaluate(() => document.fonts.ready);
}

const routeOf = (page) => page.evaluate(() => globalThis.__pernokaDebug.controller.getState().route);
const shot = (page, name) => page.screenshot({ path: join(outDir, `${name}.png`) });

/** The note files below the folder on the fake disk, with their text. */
const notesIn = (page, folder) =>
  page.evaluate((root) => {
    const fs = globalThis.__fakeHost.fs;
    return fs
      .pathsBelow(root)
      .filter((path) => path.endsWith('.md') && !path.includes('/.pernoka/'))
      .map((path) => ({ path, text: fs.textAt(path) }));
  }, folder);

async function waitForNoteRoute(page) {
  await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'note');
  return routeOf(page);
}

export const tests = [
  {
    name: 'a folder the host refuses shows the host\'s reason and keeps the folder step, with nothing in memory',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedEmpty, seedArg: { folder: FOLDER } }, async ({ page, errors }) => {
        await firstStart(env, page);
        await page.getByRole('button', { name: 'Начать' }).click();
        // The folder above the home folder: the host would grant the user's settings with it.
        await page.evaluate(() => globalThis.__fakeHost.dialogAnswers.push('/home'));
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        await page.getByText('/home — в нём лежит /home/user; выберите папку внутри него').waitFor();
        await page.waitForFunction(() => !document.querySelector('.p-btn[aria-busy="true"]'));
        check(JSON.stringify(await routeOf(page)) === '{"name":"onboarding","step":2}', `route ${JSON.stringify(await routeOf(page))}`);
        check((await page.getByText('Папка недоступна', { exact: false }).count()) === 0, 'not said to be missing');
        const vault = await page.evaluate(() => globalThis.__pernokaDebug.controller.vaultRef === null);
        check(vault, 'no vault opened, not even in memory');
        await shot(page, 'step-2-refused');

        // Another folder is picked from the same step.
        await page.evaluate((folder) => globalThis.__fakeHost.dialogAnswers.push(folder), FOLDER);
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        await waitForNoteRoute(page);
        const prefs = await page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json'));
        check(prefs['desktop.vaultPath.local'] === FOLDER, `prefs ${JSON.stringify(prefs)}`);
        check(errors.every((error) => /Failed to load resource/.test(error)), errors.join('\n'));
      });
    },
  },
  {
    name: 'a first start goes from the welcome to a folder chosen in the dialog and the first note written into it',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedEmpty, seedArg: { folder: FOLDER } }, async ({ page, errors }) => {
        await firstStart(env, page);
        check(JSON.stringify(await routeOf(page)) === '{"name":"onboarding","step":1}', `route ${JSON.stringify(await routeOf(page))}`);
        await page.getByRole('heading', { name: 'Тихая комната для мыслей' }).waitFor();
        check((await page.getByRole('img', { name: 'Шаг онбординга 1' }).count()) === 1, 'progress of step 1');
        await shot(page, 'step-1');

        await page.getByRole('button', { name: 'Начать' }).click();
        await page.getByRole('heading', { name: 'Где будут жить ваши заметки?' }).waitFor();
        check((await page.locator('.pa-card[aria-pressed="true"] .pa-card__title').textContent()) === 'На этом устройстве', 'local chosen');
        await shot(page, 'step-2');

        await page.evaluate((folder) => globalThis.__fakeHost.dialogAnswers.push(folder), FOLDER);
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        await waitForNoteRoute(page);
        // The first note has no file until something is typed into it.
        await page.waitForTimeout(700);
        check((await notesIn(page, FOLDER)).length === 0, `an untouched first note is on disk: ${JSON.stringify(await notesIn(page, FOLDER))}`);
        await page.keyboard.type('Первая мысль');
        await page.waitForFunction(
          (root) => globalThis.__fakeHost.fs.pathsBelow(root).some((path) => path.endsWith('.md') && !path.includes('/.pernoka/')),
          FOLDER,
        );
        const notes = await notesIn(page, FOLDER);
        const route = await routeOf(page);
        check(notes.length === 1 && notes[0].path === `${FOLDER}/${route.id}`, `notes on disk ${JSON.stringify(notes)} for ${route.id}`);
        const prefs = await page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json'));
        check(prefs['desktop.vaultPath.local'] === FOLDER && prefs.onboarded === true, `prefs ${JSON.stringify(prefs)}`);
        check((await page.getByText('Заметки не сохраняются на диск', { exact: false }).count()) === 0, 'no memory notice');
        await shot(page, 'first-note');

        // Back never returns to an onboarding step.
        await page.evaluate(() => globalThis.__pernokaDebug.controller.back());
        check((await routeOf(page)).name === 'list', `back leads to ${JSON.stringify(await routeOf(page))}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'a cancelled dialog keeps the folder step; going on in memory shows the notice, whose folder keeps the notes',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedEmpty, seedArg: { folder: FOLDER } }, async ({ page, errors }) => {
        await firstStart(env, page);
        await page.getByRole('button', { name: 'Начать' }).click();
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        await page.getByText('Папка не выбрана.', { exact: false }).waitFor();
        check((await routeOf(page)).name === 'onboarding', 'still on the folder step');
        await page.waitForFunction(() => !document.querySelector('.p-btn[aria-busy="true"]'));
        await shot(page, 'step-2-cancelled');

        // The dialog is offered again.
        await page.getByRole('button', { name: 'Выбрать папку' }).click();
        await page.waitForFunction(() => !document.querySelector('.p-btn[aria-busy="true"]'));
        const asked = await page.evaluate(() => globalThis.__fakeHost.calls.filter((call) => call.command === 'plugin:dialog|open').length);
        check(asked === 2, `folder dialogs asked: ${asked}`);

        await page.getByRole('button', { name: 'Продолжить без папки' }).click();
        const route = await waitForNoteRoute(page);
        const notice = page.getByText('Заметки не сохраняются на диск — они пропадут, когда программа закроется');
        await notice.waitFor();
        // Written in the note editor, as the user does.
        await page.locator('.cm-content').first().click();
        await page.keyboard.type('Черновик до выбора папки');
        await page.waitForFunction(
          (path) => globalThis.__pernokaDebug.controller.vaultRef.notes().some((n) => n.path === path && n.body.includes('до выбора')),
          route.id,
          { timeout: 10000 },
        );
        await shot(page, 'memory-notice');
        const prefs = await page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json'));
        check(prefs.onboarded === undefined, `onboarded stored for a vault in memory: ${JSON.stringify(prefs)}`);

        await page.evaluate((folder) => globalThis.__fakeHost.dialogAnswers.push(folder), FOLDER);
        await page.locator('.p-note').getByRole('button', { name: 'Выбрать папку' }).click();
        await notice.waitFor({ state: 'detached' });
        // The note may have taken its title as its name meanwhile: it is the one open, wherever it is.
        const notes = await notesIn(page, FOLDER);
        const open = await routeOf(page);
        check(
          notes.length === 1 && open.name === 'note' && notes[0].path === `${FOLDER}/${open.id}` && notes[0].text.includes('Черновик до выбора папки'),
          `notes on disk ${JSON.stringify(notes)}, open ${JSON.stringify(open)}`,
        );
        await shot(page, 'memory-kept');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];
