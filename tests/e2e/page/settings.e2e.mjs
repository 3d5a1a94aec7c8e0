// The settings in Chromium against the fake host: every control of the appearance, editor and
// attachments pages changes what it shows at once and is still chosen after a reload (the fake
// host's preference file is carried over the reload as the real one stays on disk). Screenshots of
// each page go to test-results/settings.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/settings');
const CARRY = 'settings-e2e.prefs';

/** An onboarded vault; after a reload the preference file is the one the page left. */
function seedVault({ root, carry }) {
  const host = globalThis.__fakeHost;
  host.fs.addDir(root);
  host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей');
  const carried = sessionStorage.getItem(carry);
  host.stores.seed('prefs.json', carried ? JSON.parse(carried) : { 'desktop.vaultPath.local': root, onboarded: true });
}

async function boot(page) {
  await vaultOpened(page, 30000);
  await page.evaluate(() => document.fonts.ready);
}

const openSection = (page, section) =>
  page.evaluate((id) => globalThis.__pernokaDebug.controller.openSettings(id), section);

/** Each control of a page: its group's accessible name and the option to choose. */
const CHOICES = {
  appearance: [
    ['Тема', 'Графит'],
    ['Акцент', 'Черника'],
    ['Интерлиньяж', 'Просторный'],
    ['Ширина колонки', 'Вся ширина'],
    ['Поля по бокам', 'Узкие'],
    ['Шрифт', 'Serif'],
    ['Заметки в папке', 'И из вложенных'],
    ['Поиск: что важнее', 'Меньше памяти'],
  ],
  editor: [
    ['Режим редактора', 'Профессиональный'],
    ['Маркер списка', '∗'],
    ['Цвет маркера и номера', 'Акцентный'],
    ['Сдвиг списка вправо', 'Широкий'],
    ['Панель форматирования', 'Плавающая'],
  ],
  attachments: [
    ['Папка вложений', 'Своя папка'],
    ['Имена файлов', 'Исходное имя'],
    ['Крупные изображения', 'Оставлять оригинал'],
    ['Папки вложений в библиотеке', 'Скрыть'],
  ],
};

const SWITCHES = {
  appearance: ['Компактный режим'],
  editor: ['Держать строку по центру (typewriter)', 'Переносить выполненные вниз', 'Проверять орфографию'],
  attachments: [],
};

const option = (page, group, label) => page.getByRole('radiogroup', { name: group, exact: true }).getByRole('radio', { name: label, exact: true });
const checkedIn = (page, group, label) => option(page, group, label).getAttribute('aria-checked');

/** What `read` answers once it answers `want`, or its last answer after a short while: the setters
 * that store a preference render again once the preference file answered (a round trip). */
async function soon(read, want, ms = 3000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (value === want || Date.now() > end) return value;
    await new Promise((done) => setTimeout(done, 20));
  }
}

/** What the page shows for every control of a section: the chosen options, the switches, the slider. */
async function shown(page, section) {
  const out = {};
  for (const [group, label] of CHOICES[section]) out[group] = await checkedIn(page, group, label);
  for (const name of SWITCHES[section]) out[name] = await page.getByRole('switch', { name, exact: true }).isChecked();
  if (section === 'appearance') out.slider = await page.getByRole('slider', { name: 'Размер текста' }).inputValue();
  if (section === 'attachments') {
    out.folder = await page.getByLabel('Путь к папке').inputValue();
    out.hint = await page.locator('.pa-tertiary-mono').textContent();
  }
  return out;
}

export const tests = [
  {
    name: 'every control of the appearance, editor and attachments pages changes at once and survives a reload',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT, carry: CARRY } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 900 });
        await page.goto(`${env.baseUrl}/`);
        await boot(page);

        const before = {};
        for (const section of ['appearance', 'editor', 'attachments']) {
          await openSection(page, section);
          await page.locator('.pa-settings__nav-item--active').waitFor();
          await page.screenshot({ path: join(outDir, `${section}.png`), fullPage: true });
          for (const [group, label] of CHOICES[section]) {
            await option(page, group, label).click();
            check((await soon(() => checkedIn(page, group, label), 'true')) === 'true', `${group}: ${label} not chosen at once`);
          }
          for (const name of SWITCHES[section]) {
            const toggle = page.getByRole('switch', { name, exact: true });
            const was = await toggle.isChecked();
            await toggle.click({ force: true });
            check((await soon(() => toggle.isChecked(), !was)) === !was, `${name} did not switch`);
          }
          if (section === 'appearance') {
            const previewSize = () => page.evaluate(() => parseFloat(getComputedStyle(document.querySelector('.pa-preview .p-body')).fontSize));
            const slider = page.getByRole('slider', { name: 'Размер текста' });
            // From the smallest size to a larger one; each choice above may still be rendering.
            await slider.fill('0');
            let smaller = await previewSize();
            for (let settled = 0; settled < 3; ) {
              await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
              const now = await previewSize();
              settled = now === smaller ? settled + 1 : 0;
              smaller = now;
            }
            await slider.fill('4');
            const larger = await soon(async () => (await previewSize()) > smaller, true);
            check(larger, `the preview follows the text size: ${smaller} → ${await previewSize()}`);
            const theme = await page.evaluate(() => document.documentElement.dataset.theme);
            check(theme === 'graphite', `theme applied: ${theme}`);
          }
          if (section === 'attachments') {
            const field = page.getByLabel('Путь к папке');
            await field.fill('  Файлы  ');
            await field.blur();
            await page.locator('.pa-tertiary-mono', { hasText: 'Файлы' }).waitFor();
          }
          await page.screenshot({ path: join(outDir, `${section}-changed.png`), fullPage: true });
          before[section] = await shown(page, section);
        }
        check(before.attachments.folder === '  Файлы  ', `the field keeps its text while mounted: ${JSON.stringify(before.attachments)}`);
        // Stored trimmed: the next mount shows the stored text.
        before.attachments.folder = 'Файлы';

        // The real preference file stays on disk; the fake host's goes over the reload this way.
        await page.evaluate(async (carry) => {
          await globalThis.__pernokaDebug.controller.settleWrites();
          sessionStorage.setItem(carry, JSON.stringify(globalThis.__fakeHost.stores.contents('prefs.json')));
        }, CARRY);
        await page.reload();
        await boot(page);
        for (const section of ['appearance', 'editor', 'attachments']) {
          await openSection(page, section);
          await page.locator('.pa-settings__nav-item--active').waitFor();
          const after = await shown(page, section);
          check(JSON.stringify(after) === JSON.stringify(before[section]), `${section} after reload ${JSON.stringify(after)} ≠ ${JSON.stringify(before[section])}`);
        }
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'a choice whose preference cannot be written goes back to the old one and says the setting is not saved',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT, carry: `${CARRY}-failed` } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 900 });
        await page.goto(`${env.baseUrl}/`);
        await boot(page);
        // The preference file refuses every write from now on (a full disk, a file made read-only).
        await page.evaluate(() =>
          globalThis.__fakeHost.override('plugin:store|set', () => {
            throw new Error('prefs.json: Read-only file system (os error 30)');
          }),
        );
        for (const [section, group, was, chosen] of [
          ['appearance', 'Заметки в папке', 'Только этой папки', 'И из вложенных'],
          ['appearance', 'Поиск: что важнее', 'Скорость поиска', 'Меньше памяти'],
          ['attachments', 'Имена файлов', 'Дата и хеш', 'Исходное имя'],
        ]) {
          await openSection(page, section);
          await page.locator('.pa-settings__nav-item--active').waitFor();
          check((await checkedIn(page, group, was)) === 'true', `${group}: ${was} chosen before`);
          await option(page, group, chosen).click();
          await page.getByText('Не удалось сохранить настройку — она вернётся к прежней при перезапуске').waitFor();
          check((await soon(() => checkedIn(page, group, was), 'true')) === 'true', `${group}: back to ${was}`);
          check((await checkedIn(page, group, chosen)) === 'false', `${group}: ${chosen} not kept`);
        }
        const values = await page.evaluate(() => {
          const c = globalThis.__pernokaDebug.controller;
          return [c.subfolderNotesValue(), c.searchModeValue(), c.attachmentNamingValue()];
        });
        check(JSON.stringify(values) === '[false,"speed","hash"]', `the controller keeps the old values: ${JSON.stringify(values)}`);
        await page.screenshot({ path: join(outDir, 'setting-not-saved.png') });
        const unexpectedHere = errors.filter((line) => !/Read-only file system|Failed to load resource/.test(line));
        check(unexpectedHere.length === 0, unexpectedHere.join('\n'));
      });
    },
  },
  {
    name: 'a section chosen from the navigation opens at the top of its page at 640, 1100 and 1600 px',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      for (const [width, height] of [[640, 480], [1100, 800], [1600, 900]]) {
        await withPage(env, { seed: seedVault, seedArg: { root: ROOT, carry: `${CARRY}-scroll` } }, async ({ page, errors }) => {
          await page.emulateMedia({ reducedMotion: 'reduce' });
          await page.setViewportSize({ width, height });
          await page.goto(`${env.baseUrl}/`);
          await boot(page);
          await openSection(page, 'appearance');
          const scroll = page.locator('.pa-settings .pa-scroll');
          await scroll.evaluate((el) => el.scrollTo(0, el.scrollHeight));
          const down = await scroll.evaluate((el) => el.scrollTop);
          check(down > 0, `${width}: the appearance page does not scroll`);
          await page.getByRole('navigation', { name: 'Разделы настроек' }).getByRole('button', { name: 'Редактор' }).click();
          await page.getByRole('radiogroup', { name: 'Режим редактора', exact: true }).waitFor();
          const top = await scroll.evaluate((el) => el.scrollTop);
          check(top === 0, `${width}: the editor page opens scrolled to ${top}`);
          await page.screenshot({ path: join(outDir, `editor-opened-${width}.png`) });
          check(errors.length === 0, errors.join('\n'));
        });
      }
    },
  },
];
