// The storage and about pages of the settings in Chromium against the fake host: a vault folder that
// is gone at start is found again through the boot toast, the storage page and the folder dialog;
// the about page shows the version and build and opens its links. Screenshots go to test-results/settings.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, withPage } from './harness.mjs';

const GONE = '/home/user/Заметки';
const MOVED = '/home/user/Документы/Заметки';
const outDir = join(repo, 'test-results/settings');

/** An onboarded user whose vault folder was moved away: the stored path no longer exists. */
function seedMovedVault({ moved, gone }) {
  const host = globalThis.__fakeHost;
  host.fs.addDir(moved);
  host.fs.addFile(`${moved}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей');
  host.fs.addFile(`${moved}/План.md`, '# План\n\nпо пунктам');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': gone, onboarded: true });
}

const controllerState = (page) => page.evaluate(() => {
  const c = globalThis.__pernokaDebug?.controller;
  if (!c) return { route: {}, notes: 0, open: false, booting: true };
  const s = c.getState();
  return { route: s.route, notes: s.notes.length, open: c.vaultRef !== null, booting: s.booting };
});

async function until(read, ok, what, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (ok(value)) return value;
    if (Date.now() > end) throw new Error(`${what}: ${JSON.stringify(value)}`);
    await new Promise((done) => setTimeout(done, 30));
  }
}

export const tests = [
  {
    name: 'a vault folder gone at start is opened again from the boot toast through the storage page and the folder dialog',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      await withPage(env, { seed: seedMovedVault, seedArg: { moved: MOVED, gone: GONE } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 800 });
        await page.goto(`${env.baseUrl}/`);
        const toast = page.locator('.p-toast', { hasText: 'Папка недоступна' });
        await toast.getByRole('button', { name: 'Выбрать папку' }).click();
        await page.getByRole('button', { name: 'Сменить папку' }).waitFor();
        check((await controllerState(page)).open === false, 'no vault is open while its folder is gone');

        // A cancelled dialog changes nothing.
        await page.getByRole('button', { name: 'Сменить папку' }).click();
        await page.waitForTimeout(200);
        check((await controllerState(page)).open === false, 'a cancelled dialog opened a vault');

        // A folder the host refuses to grant counts as no choice and opens nothing.
        await page.evaluate(() => globalThis.__fakeHost.dialogAnswers.push('/home/user/нет такой'));
        await page.getByRole('button', { name: 'Сменить папку' }).click();
        await page.waitForTimeout(200);
        check((await controllerState(page)).open === false, 'a refused folder opened a vault');

        await page.evaluate((moved) => globalThis.__fakeHost.dialogAnswers.push(moved), MOVED);
        await page.getByRole('button', { name: 'Сменить папку' }).click();
        await until(() => controllerState(page), (s) => s.open && s.notes === 2, 'the moved vault did not open');
        // The vault opens as at a start, on the note list; the storage page then names its folder.
        check((await controllerState(page)).route.name === 'list', 'the opened vault does not show its notes');
        await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('storage'));
        await page.getByTestId('vault-folder').filter({ hasText: MOVED }).waitFor();
        const files = await page.locator('.pa-info__row', { hasText: 'Файлов' }).locator('.pa-info__value').textContent();
        check(files === '2', `the files row shows ${files}`);
        const indicator = await page.evaluate(() => globalThis.__pernokaDebug.controller.getState().syncError);
        check(indicator === null, `the gone folder's failure stays in the indicator: ${indicator}`);
        // The choice is kept: a reload opens the moved folder.
        const stored = await page.evaluate(() => globalThis.__fakeHost.stores.contents('prefs.json')['desktop.vaultPath.local']);
        check(stored === MOVED, `the stored vault path is ${stored}`);

        await page.getByRole('button', { name: 'Найти неиспользуемые вложения' }).click();
        await page.getByText('Неиспользуемых вложений: 0').waitFor();
        await page.getByRole('button', { name: 'Перестроить индекс' }).click();
        await until(() => controllerState(page), (s) => s.notes === 2, 'the rebuilt index lost notes');
        await page.screenshot({ path: join(outDir, 'storage.png'), fullPage: true });
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'the about page shows the version and the build, opens its links and the feedback screen',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const seed = ({ root }) => {
        const host = globalThis.__fakeHost;
        host.fs.addDir(root);
        host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n');
        host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
      };
      await withPage(env, { seed, seedArg: { root: MOVED } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 900 });
        await page.goto(`${env.baseUrl}/`);
        await until(() => controllerState(page), (s) => s.open && !s.booting, 'the vault did not open');
        await page.evaluate(() => globalThis.__pernokaDebug.controller.openSettings('about'));
        const build = await page.getByTestId('build-id').textContent();
        check(build === 'dev', `build id ${build}`);
        const version = await page.locator('.pa-info__row', { hasText: 'Версия' }).locator('.pa-info__value').textContent();
        check(/\d/.test(version ?? ''), `version ${version}`);
        await page.screenshot({ path: join(outDir, 'about.png'), fullPage: true });

        const links = [
          ['Пользовательское соглашение', 'https://pernoka.ru/legal/terms'],
          ['Особые условия ПЕРНОК', 'https://pernoka.ru/legal/notes'],
          ['Политика обработки персональных данных', 'https://pernoka.ru/legal/privacy'],
          ['Согласие на рекламу', 'https://pernoka.ru/legal/consent/marketing'],
          ['Сайт приложения', 'https://pernoka.ru'],
        ];
        for (const [label] of links) await page.getByRole('button', { name: label, exact: true }).click();
        const opened = await until(
          () => page.evaluate(() => globalThis.__fakeHost.opened.map((o) => o.target)),
          (list) => list.length >= links.length,
          'the links were not all opened',
        );
        check(JSON.stringify(opened) === JSON.stringify(links.map(([, url]) => url)), `opened ${JSON.stringify(opened)}`);

        await page.getByRole('button', { name: 'Рассказать о проблеме' }).click();
        const route = await until(() => controllerState(page), (s) => s.route.name !== 'settings', 'feedback did not open');
        check(route.route.name === 'feedback', `the feedback button went to ${JSON.stringify(route.route)}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'Ctrl+Shift+E opens the transfer page: the current note in each format, everything as zip with its progress, the import entry',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      const seed = ({ root }) => {
        const host = globalThis.__fakeHost;
        host.fs.addDir(root);
        host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей\n');
        for (let i = 1; i <= 60; i += 1) host.fs.addFile(`${root}/Архив/Заметка ${i}.md`, `# Заметка ${i}\n\nтекст ${i}\n`);
        host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
      };
      await withPage(env, { seed, seedArg: { root: MOVED } }, async ({ page, errors }) => {
        await page.emulateMedia({ reducedMotion: 'reduce' });
        await page.setViewportSize({ width: 1100, height: 800 });
        await page.goto(`${env.baseUrl}/`);
        await until(() => controllerState(page), (s) => s.open && !s.booting && s.notes === 61, 'the vault did not open');
        await page.evaluate(() => globalThis.__pernokaDebug.controller.openNote('Идеи.md'));
        await until(() => controllerState(page), (s) => s.route.name === 'note', 'the note did not open');
        await page.keyboard.press('Control+Shift+E');
        const formats = page.getByRole('group', { name: 'Текущая заметка' });
        await formats.waitFor();
        const route = (await controllerState(page)).route;
        check(route.name === 'settings' && route.section === 'transfer', `Ctrl+Shift+E went to ${JSON.stringify(route)}`);
        for (const label of ['Markdown', 'HTML', 'DOCX', 'PDF']) {
          const count = await formats.getByRole('button', { name: label, exact: true }).count();
          check(count === 1, `${label}: ${count} buttons`);
        }

        const saved = () => page.evaluate(() => globalThis.__fakeHost.savedFiles.map((f) => f.name));
        for (const [index, label] of ['Markdown', 'HTML', 'DOCX'].entries()) {
          await formats.getByRole('button', { name: label, exact: true }).click();
          await until(saved, (names) => names.length === index + 1, `${label} was not saved`);
        }
        const names = await saved();
        check(/Идеи\.md$/.test(names[0]) && /\.html$/.test(names[1]) && /\.docx$/.test(names[2]), `saved ${names}`);

        // Every value the bar shows while the archive is made.
        await page.evaluate(() => {
          globalThis.__seenProgress = [];
          new MutationObserver(() => {
            const bar = document.querySelector('.pa-page [role=progressbar]');
            if (bar) globalThis.__seenProgress.push(Number(bar.getAttribute('aria-valuenow')));
          }).observe(document.body, { subtree: true, childList: true, attributes: true });
        });
        await page.getByRole('button', { name: 'Выгрузить всё в zip' }).click();
        await until(saved, (list) => list.length === 4, 'the zip was not saved');
        check((await saved())[3] === 'pernoka.zip', `zip saved as ${(await saved())[3]}`);
        const seen = await page.evaluate(() => globalThis.__seenProgress);
        check(seen.some((v) => v > 0 && v < 100), `no progress between the ends: ${seen}`);
        check(seen.every((v, i) => i === 0 || v >= seen[i - 1]), `progress went back: ${seen}`);
        await page.locator('.pa-page [role=progressbar]').waitFor({ state: 'detached' });
        await page.screenshot({ path: join(outDir, 'transfer.png'), fullPage: true });

        await page.getByRole('button', { name: 'Импортировать заметки' }).click();
        await until(() => controllerState(page), (s) => s.route.name === 'import', 'the import screen did not open');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];
