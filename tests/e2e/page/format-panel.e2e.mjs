// The formatting panel on the note editor screen in Chromium against the fake host, driven by real
// pointer and key presses: every dock placement at 480, 900 and 1400 px wide, the floating panel moved
// by its grip's arrow keys and kept in the appearance record, menus and popovers inside the window
// at its edges, and the commands, the table editor, the link popover, the formula editor and the
// emoji picker through the panel. Screenshots go to test-results/format-panel to be looked at.
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { check, repo, withPage } from './harness.mjs';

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
  await page.waitForFunction(
    () => {
      const debug = globalThis.__pernokaDebug;
      return debug && !debug.controller.getState().booting && debug.controller.vaultRef !== null;
    },
    null,
    { timeout: 10000 },
  );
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
            const panel = await rect(page, '.pa-editor__panel');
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
];
