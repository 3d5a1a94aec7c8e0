// The application frame in Chromium against the fake host: the panes by width in each theme as in
// the committed references, keyboard-only navigation through the title bar and the panes, the title
// bar's window operations, and files opened from the system offered one after another.
//   UPDATE_SHELL_REFS=1 node tests/e2e/page/run.mjs shell   (rewrites the references)
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { compareImages } from '../ui-kit-compare.mjs';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const refDir = join(repo, 'tests/e2e/page/shell-ref');
const outDir = join(repo, 'test-results/shell');
const updating = process.env.UPDATE_SHELL_REFS === '1';

/** A vault of two folders and three notes, onboarded, in the given theme. */
function seedVault({ root, theme }) {
  const host = globalThis.__fakeHost;
  host.fs.addDir(`${root}/Работа`);
  host.fs.addDir(`${root}/Дом`);
  // Six hours before the page's fixed clock, whatever the time of the run.
  const mtime = new Date(2026, 11, 16, 6, 0, 0).getTime();
  host.fs.addFile(`${root}/Работа/План.md`, '# План\n\nсобрать отчёт', { mtime });
  host.fs.addFile(`${root}/Дом/Покупки.md`, '# Покупки\n\nхлеб, молоко', { mtime });
  host.fs.addFile(`${root}/Идеи.md`, '# Идеи\n\nтихая комната для мыслей', { mtime });
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  if (theme) localStorage.setItem('pernoka.appearance', JSON.stringify({ theme }));
}

async function booted(page) {
  await vaultOpened(page);
}

async function openShell(env, page, { width = 1400, height = 800 } = {}) {
  // One day for every run: the notes list shows month captions and relative times.
  await page.clock.setFixedTime(new Date(2026, 11, 16, 12, 0, 0));
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width, height });
  await page.goto(`${env.baseUrl}/`);
  await booted(page);
  await page.evaluate(() => document.fonts.ready);
}

const frameOf = (page) =>
  page.evaluate(() => {
    const frame = document.querySelector('.pa-frame');
    return {
      className: frame?.className ?? null,
      panes: [...(frame?.children ?? [])].map((pane) => pane.className),
      columns: frame ? getComputedStyle(frame).gridTemplateColumns : null,
      resizers: document.querySelectorAll('.pa-resizer').length,
      titlebar: document.querySelector('.pa-titlebar')?.getBoundingClientRect().height ?? 0,
    };
  });

const WIDTHS = [
  [480, 'pa-frame', 1],
  [800, 'pa-frame pa-frame--compact', 2],
  [1100, 'pa-frame pa-frame--dual', 2],
  [1400, 'pa-frame pa-frame--triple', 3],
];

export const tests = [
  {
    name: 'the frame at 480, 800, 1100 and 1400 px in each theme looks as its reference',
    async run(env) {
      await mkdir(outDir, { recursive: true });
      if (updating) await mkdir(refDir, { recursive: true });
      const mismatches = [];
      for (const theme of ['paper', 'graphite', 'ink']) {
        await withPage(env, { seed: seedVault, seedArg: { root: ROOT, theme } }, async ({ page, errors }) => {
          await openShell(env, page);
          for (const [width, frameClass, panes] of WIDTHS) {
            await page.setViewportSize({ width, height: 800 });
            await page.waitForFunction((expected) => document.querySelector('.pa-frame')?.className === expected, frameClass);
            const frame = await frameOf(page);
            check(frame.panes.length === panes, `${width} px: panes ${JSON.stringify(frame.panes)}`);
            check(frame.titlebar === 40, `${width} px: title bar ${frame.titlebar} px tall`);
            const shot = await page.screenshot();
            const name = `shell-${theme}-${width}.png`;
            await writeFile(join(outDir, name), shot);
            if (updating) {
              await writeFile(join(refDir, name), shot);
              continue;
            }
            const expected = await readFile(join(refDir, name));
            const result = await compareImages(page, expected, shot);
            if (!result.same) {
              mismatches.push(`${name}: ${result.reason}`);
              if (result.diff) await writeFile(join(outDir, name.replace('.png', '-diff.png')), result.diff);
            }
          }
          check(errors.length === 0, errors.join('\n'));
        });
      }
      check(mismatches.length === 0, `differs from the references:\n${mismatches.join('\n')}`);
    },
  },
  {
    name: 'columns follow the layout: the stored widths, the compact split, one pane on a narrow portrait window',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page }) => {
        await openShell(env, page);
        check((await frameOf(page)).columns.startsWith('224px 288px'), 'triple columns');
        await page.setViewportSize({ width: 1199, height: 800 });
        await page.waitForFunction(() => document.querySelector('.pa-frame')?.className === 'pa-frame pa-frame--dual');
        await page.setViewportSize({ width: 700, height: 500 });
        await page.waitForFunction(() => document.querySelector('.pa-frame')?.className === 'pa-frame pa-frame--compact');
        const landscape = await frameOf(page);
        check(landscape.columns.startsWith('288px'), `compact landscape: ${landscape.columns}`);
        check(landscape.resizers === 1 && (await page.locator('.pa-resizer').first().isHidden()), 'separators hidden below 900 px');
        // A compact portrait window with both sides of 600 px or more splits too, and its columns follow.
        await page.setViewportSize({ width: 700, height: 1000 });
        await page.waitForFunction(() => document.querySelector('.pa-frame')?.children.length === 2);
        const portrait = await frameOf(page);
        check(portrait.columns.startsWith('288px'), `compact portrait of 700 × 1000: ${portrait.columns}`);
        await page.setViewportSize({ width: 560, height: 700 });
        await page.waitForFunction(() => document.querySelector('.pa-frame')?.className === 'pa-frame');
        check((await frameOf(page)).panes.length === 1, 'a portrait window under 600 px shows one pane');
      });
    },
  },
  {
    name: 'the keyboard alone reaches the title bar and the pane separators, and arrows resize a pane',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page, errors }) => {
        await openShell(env, page);
        const focused = () =>
          page.evaluate(() => {
            const el = document.activeElement;
            if (!el || el === document.body) return null;
            const label = el.getAttribute('aria-label');
            if (label) return label;
            return el.tagName === 'BUTTON' ? el.querySelector('.p-btn__face')?.textContent ?? el.textContent : `${el.tagName}.${el.className}`;
          });
        const wanted = ['Свернуть', 'Развернуть', 'Закрыть окно', 'Ширина библиотеки', 'Ширина списка заметок', 'Новая заметка'];
        const reached = [];
        // The screens in the panes bring their own stops: Tab on until every wanted one came by.
        for (let i = 0; i < 120 && !wanted.every((name) => reached.includes(name)); i++) {
          await page.keyboard.press('Tab');
          reached.push(await focused());
        }
        for (const name of wanted) {
          check(reached.includes(name), `Tab never reached "${name}": ${JSON.stringify(reached)}`);
        }
        check(
          reached.indexOf('Свернуть') < reached.indexOf('Ширина библиотеки') &&
            reached.indexOf('Ширина библиотеки') < reached.indexOf('Ширина списка заметок'),
          `order: ${JSON.stringify(reached)}`,
        );

        // The focus ring of a separator is visible.
        const separator = page.getByRole('separator', { name: 'Ширина списка заметок' });
        await separator.focus();
        const outline = await separator.evaluate((el) => getComputedStyle(el).outlineStyle);
        check(outline === 'solid', `separator focus outline: ${outline}`);
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        const after = await page.evaluate(() => ({
          now: document.querySelector('[aria-label="Ширина списка заметок"]').getAttribute('aria-valuenow'),
          style: document.querySelector('.pa-frame').style.getPropertyValue('--pa-pane-list'),
          stored: JSON.parse(localStorage.getItem('pernoka.appearance')).panes.list,
        }));
        check(after.now === '320' && after.style === '320px' && after.stored === 320, `after two ArrowRight: ${JSON.stringify(after)}`);

        // Enter on the focused maximise button runs it.
        await page.getByRole('button', { name: 'Развернуть' }).focus();
        await page.keyboard.press('Enter');
        await page.getByRole('button', { name: 'Вернуть прежний размер' }).waitFor({ timeout: 3000 });
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'the title bar drives the window: buttons, a double click, and a drag on the bar starts a move',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page, errors }) => {
        await openShell(env, page);
        const calls = () => page.evaluate(() => globalThis.__fakeHost.commandNames().filter((name) => name.startsWith('plugin:window|')));
        await page.getByRole('button', { name: 'Свернуть' }).click();
        await page.locator('.pa-titlebar__space').dblclick();
        await page.getByRole('button', { name: 'Вернуть прежний размер' }).waitFor({ timeout: 3000 });
        await page.getByRole('button', { name: 'Закрыть окно' }).click();
        const box = await page.locator('.pa-titlebar__space').boundingBox();
        // A press alone, and a right-button drag, move nothing; a primary press and a drag does.
        await page.mouse.move(box.x + 40, box.y + 20);
        await page.mouse.down();
        await page.mouse.up();
        check(!(await calls()).includes('plugin:window|start_dragging'), 'a press without a move started a move');
        await page.mouse.down({ button: 'right' });
        await page.mouse.move(box.x + 80, box.y + 25);
        await page.mouse.up({ button: 'right' });
        check(!(await calls()).includes('plugin:window|start_dragging'), 'a right-button drag started a move');
        await page.mouse.down();
        await page.mouse.move(box.x + 120, box.y + 30);
        await page.mouse.up();
        const window = await page.evaluate(() => globalThis.__fakeHost.window);
        check(window.minimized && window.maximized && window.closeRequests === 1, `window: ${JSON.stringify(window)}`);
        const names = await calls();
        check(names.filter((name) => name === 'plugin:window|start_dragging').length === 1, `window calls: ${names}`);
        // A drag that starts on a button of the bar moves nothing.
        const before = names.filter((name) => name === 'plugin:window|start_dragging').length;
        const button = await page.getByRole('button', { name: 'Свернуть' }).boundingBox();
        await page.mouse.move(button.x + 10, button.y + 10);
        await page.mouse.down();
        await page.mouse.move(button.x - 60, button.y + 12);
        await page.mouse.up();
        const later = (await calls()).filter((name) => name === 'plugin:window|start_dragging').length;
        check(later === before, 'a press on a title bar button started a move');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'files opened from the system are offered one after another; a vanished file says so',
    async run(env) {
      await withPage(env, { seed: seedVault, seedArg: { root: ROOT } }, async ({ page }) => {
        await openShell(env, page);
        await page.evaluate(() =>
          globalThis.__fakeHost.openFiles({
            '/tmp/Первая.md': '# Первая',
            'C:\\Users\\u\\Вторая.md': '# Вторая',
            '/tmp/Пропала.md': null,
          }),
        );
        await page.getByText('Файл недоступен — возможно, его переместили или удалили').waitFor({ timeout: 5000 });
        const dialog = page.getByRole('dialog');
        await dialog.getByRole('heading', { name: 'Куда сохранить «Первая.md»' }).waitFor({ timeout: 5000 });
        await dialog.getByRole('button', { name: 'Отмена' }).click();
        await dialog.getByRole('heading', { name: 'Куда сохранить «Вторая.md»' }).waitFor({ timeout: 5000 });
        check((await dialog.getByRole('button', { name: 'В корень' }).count()) === 1, 'no "to root" button');
        await dialog.getByRole('treeitem', { name: 'Работа' }).click();
        await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 0, null, { timeout: 3000 });
      });
    },
  },
];
