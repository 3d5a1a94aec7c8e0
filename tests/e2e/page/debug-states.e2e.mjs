// The debug panel and the storage page's unused attachments in Chromium against the fake host, over a
// seeded vault: every cell of the panel that can be picked shows its state on its screen (the cells of
// states no screen draws are disabled, and so is the backend choice); the unused-attachments count
// knows wiki embeds and HTML pictures and says that encrypted notes are not searched. Screenshots go
// to test-results/debug-states, to be looked at.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/debug-states');

function seedVault({ root }) {
  const host = globalThis.__fakeHost;
  const note = (path, text) => host.fs.addFile(`${root}/${path}`, text);
  const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  host.fs.addDir(`${root}/Работа`);
  note('Работа/План.md', '# План\n\nсобрать отчёт #работа\n\n<img src="Images/фото.png" width="300">');
  note('Идеи.md', '# Идеи\n\nтихая комната, ссылка на [[План]] #идеи\n\n![[схема.png|200]]');
  note('Список.md', '# Список\n\n![](Images/скрин.png)');
  note('Старое.md', '---\narchived: true\n---\n# Старое\n\nдавно забытая мысль');
  host.fs.addFile(`${root}/Тайное.md.enc`, new Uint8Array([1, 2, 3, 4]));
  for (const name of ['фото', 'схема', 'скрин', 'забытый']) host.fs.addFile(`${root}/Images/${name}.png`, png);
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

const ctl = (page, body, arg) => page.evaluate(body, arg);

async function open(env, page) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width: 1400, height: 860 });
  await page.goto(`${env.baseUrl}/`);
  await vaultOpened(page);
  await page.evaluate(() => document.fonts.ready);
}

const SCREENS = {
  list: 'Список заметок',
  folder: 'Папка/тег',
  note: 'Редактор',
  search: 'Поиск',
  library: 'Библиотека',
  archive: 'Архив',
  trash: 'Корзина',
  settingsSync: 'Настройки · синк',
  backlinks: 'Backlinks',
};
const STATES = { empty: 'Пустое', loading: 'Загрузка', offline: 'Оффлайн', error: 'Ошибка', locked: 'Заперто' };

const listPane = (page) => page.locator('.pa-bottom__host').first();
const busy = (scope) => scope.locator('[aria-busy="true"]');

/** Every cell that can be picked, and what its screen then shows. */
const CELLS = [
  ['list', 'empty', (page) => listPane(page).getByText('Здесь пока тихо')],
  ['list', 'loading', (page) => busy(listPane(page))],
  ['list', 'offline', (page) => listPane(page).getByText('Оффлайн · всё сохранено локально')],
  ['list', 'error', (page) => listPane(page).getByRole('status').filter({ hasText: 'Не удалось синхронизировать' })],
  ['list', 'locked', (page) => listPane(page).locator('.pa-state .pa-row--static').first()],
  ['folder', 'empty', (page) => listPane(page).getByText('В этой папке пусто')],
  ['folder', 'loading', (page) => busy(listPane(page))],
  ['folder', 'offline', (page) => listPane(page).getByText('Оффлайн · всё сохранено локально')],
  ['folder', 'error', (page) => listPane(page).getByRole('status').filter({ hasText: 'Не удалось синхронизировать' })],
  ['note', 'loading', (page) => busy(page.locator('.pa-editor'))],
  ['search', 'empty', (page) => page.getByText('Ничего не нашлось')],
  ['library', 'empty', (page) => page.locator('.pa-library').getByText('Пока нет папок')],
  ['library', 'loading', (page) => busy(page.locator('.pa-library'))],
  ['archive', 'empty', (page) => page.getByText('В архиве пусто')],
  ['archive', 'loading', (page) => busy(listPane(page))],
  ['trash', 'empty', (page) => page.getByText('Корзина пуста')],
  ['trash', 'loading', (page) => busy(listPane(page))],
  ['settingsSync', 'offline', (page) => page.getByTestId('sync-status').getByText('Оффлайн', { exact: true })],
  ['settingsSync', 'error', (page) => page.getByTestId('sync-status').getByText('Не удалось синхронизировать', { exact: true })],
];

async function openPanel(page) {
  await ctl(page, () => globalThis.__pernokaDebug.controller.toggleDebug(true));
  await page.getByRole('dialog', { name: 'Отладочное меню' }).waitFor();
}

export const tests = [
  {
    name: 'every cell of the debug panel that can be picked shows its state on its screen; the others and the backend choice are disabled',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page, errors }) => {
        await open(env, page);
        await openPanel(page);
        await writeFile(join(outDir, 'panel.png'), await page.screenshot());

        const enabled = [];
        for (const [screen, label] of Object.entries(SCREENS)) {
          for (const [state, stateLabel] of Object.entries(STATES)) {
            const cell = page.getByRole('button', { name: `${label} · ${stateLabel}`, exact: true });
            if (await cell.isEnabled()) enabled.push(`${screen}·${state}`);
            else check((await cell.getAttribute('title'))?.includes('клетка матрицы пуста'), `${screen}·${state} has no tooltip`);
          }
        }
        const expected = CELLS.map(([screen, state]) => `${screen}·${state}`);
        check(JSON.stringify(enabled) === JSON.stringify(expected), `enabled cells: ${enabled.join(', ')}`);

        const backends = page.getByRole('radiogroup', { name: 'Бэкенд синка' }).getByRole('radio');
        const backendEnabled = [];
        for (let i = 0; i < (await backends.count()); i++) if (await backends.nth(i).isEnabled()) backendEnabled.push(await backends.nth(i).innerText());
        check(JSON.stringify(backendEnabled) === JSON.stringify(['без бэкенда']), `backends that can be chosen: ${backendEnabled.join(', ')}`);

        for (const [screen, state, shown] of CELLS) {
          await openPanel(page);
          await page.getByRole('button', { name: `${SCREENS[screen]} · ${STATES[state]}`, exact: true }).click();
          await page.getByRole('dialog', { name: 'Отладочное меню' }).waitFor({ state: 'hidden' });
          try {
            await shown(page).first().waitFor({ state: 'visible', timeout: 3000 });
          } catch {
            await writeFile(join(outDir, `missing-${screen}-${state}.png`), await page.screenshot());
            throw new Error(`${screen} · ${state} shows nothing of its state`);
          }
          await writeFile(join(outDir, `${screen}-${state}.png`), await page.screenshot());
        }

        await openPanel(page);
        await page.getByRole('button', { name: 'Вернуть как есть' }).click();
        await page.getByRole('button', { name: 'Отладочное меню' }).waitFor({ state: 'detached' });
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
  {
    name: 'the unused-attachments count of the storage page knows wiki embeds and HTML pictures and says that encrypted notes are not searched',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page, errors }) => {
        await open(env, page);
        await ctl(page, () => globalThis.__pernokaDebug.controller.openSettings('sync'));
        await page.getByRole('button', { name: 'Найти неиспользуемые вложения' }).click();
        const count = page.getByTestId('orphan-count');
        await count.waitFor();
        const text = await count.innerText();
        // Only "забытый.png" is unused: "фото" is an HTML picture, "схема" a wiki embed, "скрин" a Markdown image.
        check(text === 'Неиспользуемых вложений: 1', `the count says "${text}"`);
        const hint = page.getByText('Зашифрованные заметки не просматриваются — вложения, нужные только им, тоже посчитаны');
        await hint.waitFor();
        await count.scrollIntoViewIfNeeded();
        await writeFile(join(outDir, 'storage-orphans.png'), await page.screenshot());
        check(errors.length === 0, errors.join('; '));
      });
    },
  },
];
