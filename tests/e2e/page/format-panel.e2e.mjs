// The formatting panel on the note editor screen in Chromium against the fake host, driven by real
// pointer and key presses: every dock placement at 480, 900 and 1400 px wide, the floating panel moved
// by its grip's arrow keys and kept in the appearance record, menus and popovers inside the window
// at its edges, and the commands, the table editor, the link popover, the formula editor and the
// emoji picker through the panel. Screenshots go to test-results/format-panel to be looked at.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const outDir = join(repo, 'test-results/format-panel');

const NOTE = [
  '# Панель',
  '',
  'Первый абзац с **жирным** словом и обычным текстом.',
  '',
  '- пункт списка',
  '- второй пункт',
  '',
  '| Имя | Число |',
  '|---|---|',
  '| а | 1 |',
  '| б | 2 |',
  '',
  'Последний абзац.',
  '',
].join('\n');

function seedVault({ root, note, editor }) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Панель.md`, note);
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  localStorage.setItem('pernoka.appearance', JSON.stringify({ theme: 'paper', editor }));
}

async function openNote(env, page, width, height = 760) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width, height });
  await page.goto(`${env.baseUrl}/`);
  await vaultOpened(page);
  await page.evaluate((p) => globalThis.__pernokaDebug.controller.openNote(p), `${ROOT}/Панель.md`.slice(ROOT.length + 1));
  await page.waitForSelector('.pa-editor .cm-content', { timeout: 10000 });
  await page.waitForSelector('.pp-panel[role="toolbar"]', { timeout: 10000 });
  await page.evaluate(() => document.fonts.ready);
}

const seedArg = (editor = {}) => ({ root: ROOT, note: NOTE, editor });

/** Puts the cursor into the editor by a click on the text of the given line (1-based, in the editor's body). */
async function clickLine(page, text) {
  const line = page.locator('.cm-line', { hasText: text }).first();
  const box = await line.boundingBox();
  await page.mouse.click(box.x + Math.min(box.width - 2, 40), box.y + box.height / 2);
}

const rect = (page, selector) =>
  page.evaluate((s) => {
    const element = document.querySelector(s);
    if (!element) return null;
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
  }, selector);

/** The box of `selector` once it has stopped moving: the dock places the floating panel after it has measured the editor. */
async function settledRect(page, selector) {
  let last = await rect(page, selector);
  for (let i = 0; i < 30; i++) {
    await page.waitForTimeout(100);
    const now = await rect(page, selector);
    if (JSON.stringify(now) === JSON.stringify(last)) return now;
    last = now;
  }
  return last;
}

const fileText = (page) => page.evaluate((p) => globalThis.__fakeHost.fs.textAt(p), `${ROOT}/Панель.md`);

/** Waits until the saved note holds the text; fails with what it holds. */
async function savedHas(page, expected, what) {
  let text = null;
  for (let i = 0; i < 60; i++) {
    text = await fileText(page);
    if (text?.includes(expected)) return text;
    await page.waitForTimeout(100);
  }
  throw new Error(`${what}: the file holds ${JSON.stringify(text)}`);
}

async function shot(page, name) {
  await mkdir(outDir, { recursive: true });
  await page.screenshot({ path: join(outDir, `${name}.png`) });
}

async function insideWindow(page, selector, what) {
  const box = await rect(page, selector);
  const size = page.viewportSize();
  check(box !== null, `${what}: not shown`);
  check(box.left >= 0 && box.top >= 0 && box.right <= size.width + 0.5 && box.bottom <= size.height + 0.5, `${what}: ${JSON.stringify(box)} outside ${size.width}×${size.height}`);
}

export const tests = [
  {
    name: 'every placement at 480, 900 and 1400 px: the bar in its place, the floating box inside the editor',
    run: async (env) => {
      for (const placement of ['bottom', 'top', 'floating']) {
        await withPage(env, { seed: seedVault, seedArg: seedArg({ panelPlacement: placement }) }, async ({ page, errors }) => {
          for (const width of [480, 900, 1400]) {
            await openNote(env, page, width);
            // The floating box is placed once the dock has measured the editor at this width.
            const panel = placement === 'floating' ? await settledRect(page, '.pa-editor__panel') : await rect(page, '.pa-editor__panel');
            const surface = await rect(page, '.pa-editor__surface');
            const status = await rect(page, '.pa-editor__status');
            check(panel !== null, `${placement} at ${width}: no panel`);
            if (placement === 'top') check(panel.bottom <= surface.top + 1, `top at ${width}: the bar is not above the text`);
            if (placement === 'bottom' && width >= 900) check(panel.top >= surface.bottom - 1 && panel.bottom <= status.top + 1, `bottom at ${width}: not between the text and the status line`);
            if (placement === 'bottom' && width < 900) check(panel.top >= status.bottom - 1, `bottom at ${width}: not below the status line`);
            if (placement === 'floating') {
              const host = await rect(page, '.pa-editor__host');
              check(panel.left >= host.left - 0.5 && panel.right <= host.right + 0.5 && panel.bottom <= host.bottom - 15, `floating at ${width}: ${JSON.stringify(panel)} in ${JSON.stringify(host)}`);
            }
            const toolbar = await rect(page, '.pp-panel');
            check(toolbar.right <= width + 0.5 && toolbar.left >= -0.5, `${placement} at ${width}: the panel is wider than the window`);
            await shot(page, `${placement}-${width}`);
          }
          check(errors.length === 0, errors.join('\n'));
        });
      }
    },
  },
  {
    name: 'the floating panel moves by the arrow keys on its grip, is stored as a spot and keeps to its corner when the window grows',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: seedArg({ panelPlacement: 'floating' }) }, async ({ page, errors }) => {
        await openNote(env, page, 900);
        const before = await settledRect(page, '.pa-editor__panel--float');
        const area = await rect(page, '.pa-editor__host');
        await page.locator('.pa-editor__grip').focus();
        for (const key of ['ArrowRight', 'ArrowRight', 'ArrowUp']) await page.keyboard.press(key);
        await page.waitForTimeout(100);
        const after = await rect(page, '.pa-editor__panel--float');
        // 16 px a press, held inside the editor area (the panel may start close to its right edge).
        const left = Math.min(before.left + 32, area.right - before.width);
        const top = Math.max(before.top - 16, area.top);
        check(left > before.left + 1, `no room to move right from ${JSON.stringify(before)} in ${JSON.stringify(area)}`);
        check(Math.abs(after.left - left) <= 1 && Math.abs(after.top - top) <= 1, `moved from ${JSON.stringify(before)} to ${JSON.stringify(after)} in ${JSON.stringify(area)}`);
        const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pernoka.appearance')).editor.panelSpot);
        check(stored && stored.side === 'end' && stored.block === 'end', `stored spot ${JSON.stringify(stored)}`);
        const host = await rect(page, '.pa-editor__host');
        const right = host.right - after.right;
        const bottom = host.bottom - after.bottom;
        check(Math.abs(stored.inline - right) <= 1 && Math.abs(stored.offset - bottom) <= 1, `spot ${JSON.stringify(stored)} against ${right}, ${bottom}`);
        // Held against the edge: many presses stop at the area's right edge.
        for (let i = 0; i < 40; i++) await page.keyboard.press('ArrowRight');
        await page.waitForTimeout(100);
        const edge = await rect(page, '.pa-editor__panel--float');
        check(Math.abs(edge.right - host.right) <= 1, `not clamped at the right edge: ${edge.right} vs ${host.right}`);
        await shot(page, 'floating-moved');
        // The window grows: the box keeps its distance from the right and bottom edges.
        await page.setViewportSize({ width: 1300, height: 860 });
        await page.waitForTimeout(300);
        const grown = await rect(page, '.pa-editor__panel--float');
        const grownHost = await rect(page, '.pa-editor__host');
        check(Math.abs(grownHost.right - grown.right - (host.right - edge.right)) <= 1 && Math.abs(grownHost.bottom - grown.bottom - (host.bottom - edge.bottom)) <= 1, 'the box left its corner as the window grew');
        // Dragged by the grip with the mouse into the upper left quarter.
        const grip = await rect(page, '.pa-editor__grip');
        await page.mouse.move(grip.left + 9, grip.top + 18);
        await page.mouse.down();
        await page.mouse.move(grownHost.left + 60, grownHost.top + 80, { steps: 8 });
        await page.mouse.up();
        await page.waitForTimeout(100);
        const dropped = await page.evaluate(() => JSON.parse(localStorage.getItem('pernoka.appearance')).editor.panelSpot);
        check(dropped.side === 'start' && dropped.block === 'start', `dropped spot ${JSON.stringify(dropped)}`);
        check(errors.length === 0, errors.join('\n'));
      }),
  },
  {
    name: 'menus and popovers stay inside the window: at the bottom they flip above their button and scroll when taller than the room',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: seedArg({ listMarkColor: 'accent' }) }, async ({ page, errors }) => {
        await openNote(env, page, 480, 520);
        await clickLine(page, 'Последний абзац');
        for (const name of ['Стиль абзаца', 'Списки', 'Ссылка', 'Формула', 'Эмодзи']) {
          await page.getByRole('button', { name, exact: true }).click();
          await page.waitForSelector('.pp-panel__layer');
          await page.waitForTimeout(200);
          // A menu hanging from its button flips above the bar; the link and formula popovers follow the caret.
          const side = await page.getAttribute('.pp-panel__layer', 'data-side');
          if (name !== 'Ссылка' && name !== 'Формула') check(side === 'top', `${name}: layer side ${side}`);
          await insideWindow(page, '.pp-panel__layer > *', name);
          await shot(page, `popover-${name}`);
          await page.keyboard.press('Escape');
          await page.waitForSelector('.pp-panel__layer', { state: 'detached' });
        }
        // The style menu is taller than the room above the bar in a short window: it scrolls within its maximum.
        await page.setViewportSize({ width: 480, height: 400 });
        await page.getByRole('button', { name: 'Стиль абзаца', exact: true }).click();
        await page.waitForTimeout(200);
        const menu = await page.evaluate(() => {
          const element = document.querySelector('.pp-panel__layer .pp-panel__menu');
          return { max: getComputedStyle(element.parentElement).getPropertyValue('--pp-menu-max'), client: element.clientHeight, scroll: element.scrollHeight };
        });
        check(parseFloat(menu.max) >= 120 && menu.client <= parseFloat(menu.max) + 1 && menu.scroll > menu.client, `menu ${JSON.stringify(menu)}`);
        await insideWindow(page, '.pp-panel__layer > *', 'short window style menu');
        await shot(page, 'popover-scrolling');
        await page.keyboard.press('Escape');
        // The list marker colour setting reaches the marks.
        const colours = await page.evaluate(() => {
          const mark = document.querySelector('.cm-p-list-mark');
          const probe = document.createElement('span');
          probe.style.color = 'var(--accent)';
          document.body.append(probe);
          return [getComputedStyle(mark).color, getComputedStyle(probe).color];
        });
        check(colours[0] === colours[1], `list marks ${colours[0]}, accent ${colours[1]}`);
        check(errors.length === 0, errors.join('\n'));
      }),
  },
  {
    name: 'through the panel by pointer and keys: a heading, a bullet with the chosen marker, a link, a formula, an emoji and the table editor',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: seedArg({ listMarker: '*' }) }, async ({ page, errors }) => {
        await openNote(env, page, 1400, 900);
        await clickLine(page, 'Последний абзац');
        // The last paragraph's end, by keys from the end of the text (no vertical motion past the drawn table).
        await page.keyboard.press('Control+End');
        await page.keyboard.press('ArrowLeft');
        await page.getByRole('button', { name: 'Стиль абзаца', exact: true }).click();
        await page.locator('.pp-panel__item', { hasText: 'Заголовок' }).first().click();
        await page.locator('.pp-panel__item', { hasText: 'Заголовок 2' }).click();
        await savedHas(page, '\n## Последний абзац.', 'a heading from the style menu');
        await page.getByRole('button', { name: 'Списки', exact: true }).click();
        await page.locator('.pp-panel__item', { hasText: 'Список с маркерами' }).click();
        await page.keyboard.press('End');
        await page.keyboard.type(' текст');
        await page.keyboard.press('Control+Shift+ArrowLeft');
        await page.getByRole('button', { name: 'Ссылка', exact: true }).click();
        await page.locator('#pp-link-url').fill('ftp://files.example/a');
        check((await page.locator('.pp-panel__note--warn').textContent()) === 'Такая ссылка сохранится, но из приложения не откроется', 'no warning for an address the app does not open');
        await shot(page, 'link-warning');
        await page.locator('#pp-link-url').fill('https://example.org/a b');
        await page.keyboard.press('Enter');
        await page.keyboard.press('End');
        await page.keyboard.type(' ');
        await page.getByRole('button', { name: 'Формула', exact: true }).click();
        await page.keyboard.type('x^2');
        await page.waitForSelector('.pp-formula__preview .katex');
        await shot(page, 'formula');
        await page.keyboard.press('Enter');
        await page.getByRole('button', { name: 'Эмодзи', exact: true }).click();
        await page.getByRole('button', { name: 'Набор эмодзи 3' }).click();
        await page.getByRole('menuitem', { name: '😊' }).click();
        await savedHas(page, '\n* Последний абзац. [текст](<https://example.org/a b>) $x^2$😊', 'the line written through the panel');
        // The table editor: a cell typed into, a row added below, and the removal undone by the toast.
        await page.locator('.cm-p-tableview td', { hasText: /^1$/ }).first().click();
        await page.getByRole('button', { name: 'Изменить таблицу', exact: true }).click({ timeout: 5000 });
        await page.waitForSelector('.pp-table');
        await shot(page, 'table-editor');
        await page.getByRole('textbox', { name: 'Столбец 2, 2' }).fill('10');
        await page.getByRole('button', { name: 'Вставить снизу' }).click();
        await page.getByRole('button', { name: 'Удалить строку' }).nth(2).click();
        await page.getByRole('button', { name: 'Готово' }).click();
        await page.waitForSelector('.pp-table', { state: 'detached' });
        const toast = page.getByRole('button', { name: 'Отменить', exact: true }).last();
        await toast.click();
        await savedHas(page, '| а   | 10    |\n|     |       |\n| б   | 2     |', 'the removed row back after the undo');
        check(errors.length === 0, errors.join('\n'));
      }),
  },
];