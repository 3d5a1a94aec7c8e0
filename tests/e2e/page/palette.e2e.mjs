// The command palette in Chromium against the fake host, keyboard only: Ctrl+P opens it over the
// list, typing finds a command and Enter runs it; a note is found among the notes and opened; ">"
// lists the settings sections and Enter opens one; arrows move the choice, Escape closes and gives
// the focus back. Screenshots go to test-results/palette.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/palette');

function seed({ root }) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Работа/План переезда.md`, '# План переезда\n\nкоробки #дом');
  host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната #дом #идеи');
  host.fs.addFile(`${root}/Покупки.md`, '# Покупки\n\nхлеб');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

const shot = (page, name) => page.screenshot({ path: join(outDir, `${name}.png`) });
const state = (page) => page.evaluate(() => globalThis.__pernokaDebug.controller.getState());
const options = (page) => page.getByRole('option').allTextContents();
const headings = (page) => page.locator('.pa-palette__list .pa-section').allTextContents();
const activeOption = (page) => page.locator('.pa-palette__item--active').textContent();

async function open(page) {
  await page.keyboard.press('Control+p');
  await page.getByRole('combobox', { name: 'Палитра команд' }).waitFor();
  await page.waitForFunction(() => document.activeElement?.classList.contains('pa-palette__input'));
}

async function closed(page) {
  await page.waitForFunction(() => !globalThis.__pernokaDebug.controller.getState().paletteOpen);
  check((await page.getByRole('dialog', { name: 'Палитра команд' }).count()) === 0, 'the palette is gone');
}

export const tests = [
  {
    name: 'Ctrl+P finds and runs a command, opens a note and a settings section, keyboard only',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed, seedArg: { root: ROOT } }, async ({ page }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1300, height: 900 });
        await page.goto(`${env.baseUrl}/`);
        await page.waitForFunction(() => {
          const debug = globalThis.__pernokaDebug;
          return debug && !debug.controller.getState().booting && debug.controller.getState().notes.length === 3;
        });

        // Empty query: the commands in list order, with their keys; arrows stay within the list.
        await open(page);
        const first = await options(page);
        check(first.length === 8, `eight commands: ${first}`);
        check(first[0] === 'Новая заметкаCtrl+N', `the first command and its keys: ${first[0]}`);
        check((await headings(page)).join('|') === 'КОМАНДЫ', `the commands heading: ${await headings(page)}`);
        await page.keyboard.press('ArrowUp');
        check((await activeOption(page)).startsWith('Новая заметка'), 'ArrowUp at the first result stays');
        for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowDown');
        check((await activeOption(page)) === first[7], `ArrowDown at the last stays: ${await activeOption(page)}`);
        await shot(page, 'open');

        // A command: typed, ranked first, run by Enter.
        await page.keyboard.type('справ');
        check((await options(page))[0] === 'Справка', `the help command first: ${await options(page)}`);
        await page.keyboard.press('Enter');
        await closed(page);
        check((await state(page)).route.name === 'help', 'Enter ran the command');
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.name === 'list');

        // The command run last comes first on the next opening.
        await open(page);
        check((await options(page))[0] === 'Справка', `the recent command first: ${await options(page)}`);

        // A note: the commands block and the notes block, each under its heading.
        await page.keyboard.type('план');
        await page.locator('.pa-palette__list .pa-section', { hasText: 'ЗАМЕТКИ' }).waitFor();
        check((await headings(page)).join('|') === 'КОМАНДЫ|ЗАМЕТКИ', `one heading per block: ${await headings(page)}`);
        const found = await options(page);
        check(found.includes('План переезда'), `the note is found: ${found}`);
        await shot(page, 'note-query');
        while (!(await activeOption(page)).startsWith('План переезда')) await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        await closed(page);
        const opened = await state(page);
        check(opened.route.name === 'note' && opened.route.id === 'Работа/План переезда.md', `the note opened: ${JSON.stringify(opened.route)}`);

        // On a note the editor's commands are listed with their keys, and run on the editor on screen.
        await page.locator('.cm-content', { hasText: 'коробки' }).waitFor();
        await page.locator('.cm-line', { hasText: 'коробки' }).click();
        await open(page);
        await page.keyboard.type('жирн');
        check((await options(page))[0] === 'ЖирныйCtrl+B', `an editor command on the note: ${await options(page)}`);
        await page.keyboard.press('Control+a');
        await page.keyboard.type('дублир');
        check((await options(page))[0] === 'Дублировать строкуCtrl+D', `the duplicate command: ${await options(page)}`);
        await page.keyboard.press('Enter');
        await closed(page);
        await page.waitForFunction(() => document.querySelectorAll('.cm-line').length > 0 &&
          [...document.querySelectorAll('.cm-line')].filter((line) => line.textContent.includes('коробки')).length === 2);
        check(await page.evaluate(() => document.activeElement?.classList.contains('cm-content')), 'the editor has the focus again');

        // Tags after "#", in the state's order.
        await open(page);
        await page.keyboard.type('#');
        check((await options(page)).join('|') === '#дом|#идеи', `the tags: ${await options(page)}`);
        await page.keyboard.type('zz');
        await page.getByText('Ничего не нашлось').waitFor();
        await shot(page, 'empty');
        await page.keyboard.press('Enter');
        check((await state(page)).paletteOpen, 'Enter with no results does nothing');

        // A settings section after ">".
        await page.keyboard.press('Control+a');
        await page.keyboard.type('>');
        check((await options(page)).length === 7, `the seven sections: ${await options(page)}`);
        await page.keyboard.type('хран');
        check(
          (await options(page)).join('|') === 'Хранилище и синхронизация|Хранилище',
          `the storage sections: ${await options(page)}`,
        );
        await shot(page, 'settings-query');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        await closed(page);
        const settings = (await state(page)).route;
        check(settings.name === 'settings' && settings.section === 'storage', `the section opened: ${JSON.stringify(settings)}`);

        // The note-opening and settings runs left the recent commands alone, and the reopened
        // palette never showed the last query, not even in its first frame.
        await page.evaluate(() => {
          const seen = (globalThis.__paletteFields = []);
          const note = () => {
            const field = document.querySelector('.pa-palette__input');
            if (field) seen.push(field.value);
          };
          new MutationObserver(note).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
        });
        await open(page);
        const fields = await page.evaluate(() => globalThis.__paletteFields);
        check(fields.length > 0 && fields.every((value) => value === ''), `the field opened empty: ${JSON.stringify(fields)}`);
        check((await options(page))[0] === 'Справка', `a note or a section is no recent command: ${await options(page)}`);
        await page.keyboard.press('Escape');
        await closed(page);
      });
    },
  },
];
