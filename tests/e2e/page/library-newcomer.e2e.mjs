// What a new user meets in the library, in Chromium against the fake host: the list, the pinned
// notes, the archive and a page not built yet at 640, 1100 and 1600 px (screenshots in
// test-results/library-newcomer, to be looked at); one marked library item and the matching header
// per scope; the keyboard road from the search field through the rows into a note; the files of a
// folder without notes; the status line's time under a fake clock; the way back from a page not
// built yet; and the toast after an export.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/library-newcomer');
const NOW = new Date(2026, 11, 16, 12, 0, 0).getTime();
const PNG =
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAIAAACQd1PeAAAADElEQVR4nGP4z8AAAAMBAQDJ/pLvAAAAAElFTkSuQmCC';

/** Notes seven minutes old (one pinned, one archived), a folder of pictures only, onboarded. */
function seedVault({ root, now, png }) {
  const host = globalThis.__fakeHost;
  const mtime = now - 7 * 60_000;
  const note = (path, text) => host.fs.addFile(`${root}/${path}`, text, { mtime });
  host.fs.addDir(`${root}/Работа`);
  note('Работа/План.md', '# План\n\nсобрать отчёт #работа');
  note('Покупки.md', '---\npinned: true\n---\n# Покупки\n\nхлеб, молоко');
  note('Идеи.md', '# Идеи\n\nтихая комната для мыслей');
  note('Старое.md', '---\narchived: true\n---\n# Старое\n\nдавно');
  const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
  for (let i = 1; i <= 3; i++) host.fs.addFile(`${root}/Attachments/снимок-${i}.png`, bytes, { mtime });
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

async function open(env, page, width, height = 800) {
  await page.clock.install({ time: NOW });
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width, height });
  await page.goto(`${env.baseUrl}/`);
  await vaultOpened(page);
  await page.evaluate(() => document.fonts.ready);
}

const ctl = (page, body, arg) => page.evaluate(body, arg);
const route = (page) => ctl(page, () => globalThis.__pernokaDebug.controller.getState().route);

async function waitFor(page, predicate, arg, message) {
  try {
    await page.waitForFunction(predicate, arg, { timeout: 5000 });
  } catch {
    throw new Error(message);
  }
}

/** The library items drawn as current, and the list pane's title. */
const marks = (page) =>
  page.evaluate(() => ({
    marked: [...document.querySelectorAll('.pa-library .pa-nav__item--active, .pa-library [role=treeitem][aria-selected=true]')].map((el) =>
      el.textContent.replace(/\d+$/, '').trim(),
    ),
    title: document.querySelector('.pa-pane--list h1')?.textContent ?? null,
  }));

const seedArg = { root: ROOT, now: NOW, png: PNG };

export const tests = [
  {
    name: 'the list, the pinned notes, the archive and a page not built yet at 640, 1100 and 1600 px',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      for (const [width, height] of [[640, 480], [640, 800], [1100, 800], [1600, 900]]) {
        await withPage(env, { seed: seedVault, seedArg }, async ({ page, errors }) => {
          await open(env, page, width, height);
          const shots = [
            ['list', () => ctl(page, () => globalThis.__pernokaDebug.controller.setScope('all'))],
            ['pinned', () => ctl(page, () => globalThis.__pernokaDebug.controller.setScope('pinned'))],
            ['archive', () => ctl(page, () => globalThis.__pernokaDebug.controller.navigate({ name: 'archive' }))],
            ['help', () => ctl(page, () => globalThis.__pernokaDebug.controller.navigate({ name: 'help' }))],
          ];
          for (const [name, go] of shots) {
            await go();
            await page.waitForTimeout(150);
            await writeFile(join(outDir, `${name}-${width}x${height}.png`), await page.screenshot());
            if (name === 'list') {
              // At every width the list keeps a way to search and to start a note.
              const search = await page.getByRole('searchbox').count();
              const searchButton = await page.locator('.pa-bottom__search').count();
              const plus = await page.getByRole('button', { name: 'Новая заметка' }).count();
              check(search + searchButton >= 1 && plus >= 1, `${width}x${height}: search ${search}/${searchButton}, new note ${plus}`);
            }
          }
          check(errors.length === 0, `${width}: ${errors.join('; ')}`);
        });
      }
    },
  },
  {
    name: 'one library item is marked and the header names the scope: all, pinned, a folder, the archive, the trash',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg }, async ({ page, errors }) => {
        await open(env, page, 1600, 900);
        const library = page.locator('.pa-library');
        const cases = [
          [() => library.getByRole('button', { name: /^Закреплённые/ }).click(), ['Закреплённые'], 'Закреплённые'],
          [() => library.getByRole('button', { name: /^Все заметки/ }).click(), ['Все заметки'], 'Все заметки'],
          [() => library.locator('[role=treeitem]', { hasText: /^Работа/ }).click(), ['Работа'], 'Работа'],
          [() => library.getByRole('button', { name: /^Архив/ }).click(), ['Архив'], 'Архив'],
          [() => library.getByRole('button', { name: /^Корзина/ }).click(), ['Корзина'], 'Корзина'],
        ];
        for (const [act, marked, title] of cases) {
          await act();
          await page.waitForTimeout(100);
          const seen = await marks(page);
          check(JSON.stringify(seen.marked) === JSON.stringify(marked), `${title}: marked ${JSON.stringify(seen.marked)}`);
          check(seen.title === title, `${title}: the header reads ${seen.title}`);
        }
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
  {
    name: 'the keyboard road: a search left behind, Tab past the empty search field, arrows through the rows, Enter opens',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg }, async ({ page, errors }) => {
        await open(env, page, 1600, 900);
        const field = page.getByRole('searchbox', { name: 'Поиск' }).first();
        await field.fill('tag:wor');
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().route.name === 'search', null, 'typing did not open search');
        await page.locator('.pa-search__head input').press('Escape');
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().route.name === 'list', null, 'Escape did not leave search');
        check((await field.inputValue()) === '', `the list's field still reads ${await field.inputValue()}`);
        await field.focus();
        await page.keyboard.press('Tab');
        check((await route(page)).name === 'list', 'Tab onto the list went to the search screen');
        const focused = () => page.evaluate(() => document.activeElement?.querySelector('.pa-row__title')?.textContent ?? null);
        const first = await focused();
        check(first !== null, 'Tab after the search field reached no row');
        await page.keyboard.press('ArrowDown');
        const second = await focused();
        check(second !== null && second !== first, `ArrowDown stayed on ${first}`);
        await page.keyboard.press('ArrowUp');
        check((await focused()) === first, 'ArrowUp did not come back');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().route.name === 'note', null, 'Enter did not open the note');
        const opened = await ctl(page, () => {
          const c = globalThis.__pernokaDebug.controller;
          const { route } = c.getState();
          return c.getState().notes.find((note) => note.path === route.id)?.title;
        });
        check(opened === second, `Enter opened ${opened}, not ${second}`);
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
  {
    name: 'a folder holding only pictures lists them; the status time moves after a save and with the clock; an export is confirmed',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg }, async ({ page, errors }) => {
        await open(env, page, 1600, 900);
        await page.locator('.pa-library [role=treeitem]', { hasText: 'Attachments' }).click();
        await waitFor(page, () => document.querySelectorAll('.pa-pane--list .p-list .p-row__title').length === 3, null, 'the pictures are not listed');
        check(!(await page.locator('.pa-pane--list').textContent()).includes('В этой папке пусто'), 'the folder is called empty');
        await writeFile(join(outDir, 'pictures-folder-1600.png'), await page.screenshot());

        await page.locator('.pa-library').getByRole('button', { name: /^Все заметки/ }).click();
        await page.locator('.pa-row', { hasText: 'Идеи' }).click();
        const status = page.locator('.pa-editor__status');
        await waitFor(page, () => document.querySelector('.pa-editor__status')?.textContent.startsWith('7 минут назад'), null, 'the status does not tell the age');
        await page.locator('.cm-content').click();
        await page.keyboard.press('End');
        await page.keyboard.type(' и окно');
        await waitFor(page, () => document.querySelector('.pa-editor__status')?.textContent.startsWith('только что'), null, `after a save the status reads ${await status.textContent()}`);
        // The save and what follows it (the rename to the title, the sync queue) are over before the jump.
        await waitFor(page, (root) => new TextDecoder().decode(globalThis.__fakeHost.fs.readFile(`${root}/Идеи.md`)).includes('и окно'), ROOT, 'the typing was not saved');
        await page.waitForTimeout(2500);
        await page.clock.fastForward('02:00');
        await waitFor(page, () => document.querySelector('.pa-editor__status')?.textContent.startsWith('2 минуты назад'), null, `two minutes on the status reads ${await status.textContent()}`);
        await writeFile(join(outDir, 'status-1600.png'), await page.screenshot());

        await page.locator('.pa-row', { hasText: 'План' }).click({ button: 'right' });
        await page.getByRole('menuitem', { name: 'Экспорт' }).click();
        await page.getByRole('menuitem', { name: 'MD' }).click();
        await waitFor(page, () => document.body.textContent.includes('Сохранено: План.md'), null, 'no toast after the export');
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
  {
    name: 'a page not built yet has a way back: its back button, and Escape',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg }, async ({ page, errors }) => {
        await open(env, page, 1100);
        for (const leave of ['button', 'Escape']) {
          await page.locator('.pa-library, .pa-header').first().waitFor();
          await ctl(page, () => globalThis.__pernokaDebug.controller.navigate({ name: 'help' }));
          await page.getByRole('heading', { name: 'Справка' }).waitFor({ timeout: 3000 });
          if (leave === 'button') await page.getByRole('button', { name: 'Назад' }).click();
          else await page.keyboard.press('Escape');
          await waitFor(page, () => globalThis.__pernokaDebug.controller.getState().route.name === 'list', null, `${leave} did not leave the page`);
        }
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
];
