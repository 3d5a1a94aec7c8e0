// The preview's widgets in Chromium with real keys and pointer: a table typed and moved through by
// keys, a task box clicked, an image resized by its grip with the width written back, formulas and
// their error form, and every widget drawn in the light and dark themes (screenshots in the work
// folder, or in EDITOR_WIDGET_SHOTS when set, to be looked at).
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { recordViolations, serveEditorPage } from './editor-page.mjs';
import { check, withPage } from './harness.mjs';

let served;
async function editorPage(env) {
  served ??= serveEditorPage(join(env.work, 'editor-widgets-page'));
  return served;
}

const picture = `data:image/svg+xml,${encodeURIComponent(
  '<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200"><rect width="400" height="200" fill="#c96"/><circle cx="300" cy="70" r="40" fill="#fd8"/></svg>',
)}`;

/** A second of silence as a WAV, so the player knows its duration. */
function wav() {
  const rate = 8000;
  const data = Buffer.alloc(rate);
  const head = Buffer.alloc(44);
  head.write('RIFF', 0);
  head.writeUInt32LE(36 + data.length, 4);
  head.write('WAVEfmt ', 8);
  head.writeUInt32LE(16, 16);
  head.writeUInt16LE(1, 20);
  head.writeUInt16LE(1, 22);
  head.writeUInt32LE(rate, 24);
  head.writeUInt32LE(rate, 28);
  head.writeUInt16LE(1, 32);
  head.writeUInt16LE(8, 34);
  head.write('data', 36);
  head.writeUInt32LE(data.length, 40);
  data.fill(128);
  return `data:audio/wav;base64,${Buffer.concat([head, data]).toString('base64')}`;
}

const attachments = { 'img/sea.png': picture, 'files/report.pdf': 'blob:report', 'audio/take.wav': wav() };

async function open(page, site, doc, query = '') {
  await page.addInitScript(recordViolations);
  await page.addInitScript(
    ([text, files]) => {
      globalThis.__editorDoc = text;
      globalThis.__attachments = files;
    },
    [doc, attachments],
  );
  await page.setViewportSize({ width: 900, height: 900 });
  await page.goto(`${site.baseUrl}/?${query}`);
  await page.waitForSelector('.cm-content');
  await page.evaluate(() => globalThis.__editor.focus());
}

const text = (page) => page.evaluate(() => globalThis.__editor.view.state.doc.toString());
const head = (page) => page.evaluate(() => globalThis.__editor.view.state.selection.main.head);

const ALL = [
  '---',
  'cover: "[[sea.png]]"',
  'tags:',
  '  - trip',
  '---',
  '# Widgets',
  '',
  '- [ ] open task',
  '- [x] done task',
  '',
  'Inline $e^{i\\pi} + 1 = 0$ and broken $\\frac{1$ here.',
  '',
  '$$\\int_0^1 x^2 \\, dx$$',
  '',
  '| Name | **Score** | Note |',
  '|:-----|------:|:----:|',
  '| Аня  | 10 | `ok` |',
  '| Bob  | 7 | [[Plan\\|plan]] ~~old~~ |',
  '',
  '![Sea|320](img/sea.png)',
  '',
  '![Far](https://example.com/far.png)',
  '',
  '[Report](files/report.pdf) and [Take](audio/take.wav)',
  '',
  '<details>',
  '<summary>More</summary>',
  '',
  'Folded body',
  '',
  '</details>',
  '',
  'end',
].join('\n');

export const tests = [
  {
    name: 'editor widgets: a table typed and moved through by keys, then clicked in its view',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'Intro\n');
        await page.keyboard.press('Control+End');
        for (const line of ['| a | b |', '|---|---|', '| 1 | 2 |']) {
          await page.keyboard.type(line);
          await page.keyboard.press('Enter');
        }
        await page.keyboard.type('after');
        // Into the last row and out again by the arrows: leaving the table rewrites it.
        await page.keyboard.press('ArrowUp');
        check((await page.locator('.cm-p-tableview').count()) === 0, 'ArrowUp from below did not enter the table');
        check((await head(page)) === 'Intro\n| a | b |\n|---|---|\n'.length + 'after'.length, `ArrowUp landed at ${await head(page)}`);
        await page.keyboard.press('ArrowDown');
        const formatted = 'Intro\n| a   | b   |\n| --- | --- |\n| 1   | 2   |\nafter';
        await page.waitForFunction((want) => globalThis.__editor.view.state.doc.toString() === want, formatted, { timeout: 3000 }).catch(() => {});
        check((await text(page)) === formatted, `typed table: ${JSON.stringify(await text(page))}`);
        check((await page.locator('.cm-p-tableview').count()) === 1, 'the table shows as a view once the cursor left it');
        // Up into the table: it becomes text; Enter in the middle of a row does nothing.
        await page.keyboard.press('ArrowUp');
        check((await page.locator('.cm-p-tableview').count()) === 0, 'the table is text with the cursor in it');
        await page.keyboard.press('Home');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('Enter');
        check((await text(page)) === formatted, `Enter inside a row changed the text: ${JSON.stringify(await text(page))}`);
        await page.keyboard.press('Control+End');
        // A click on a header cell of the view puts the cursor at that cell's text.
        await page.locator('.cm-p-tableview th').nth(1).click();
        const at = await head(page);
        check(formatted.slice(at, at + 1) === 'b', `cursor after the click: ${at}`);
        check((await page.locator('.cm-p-tableview').count()) === 0, 'the clicked table becomes text');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'editor widgets: a click on a task box ticks the task; the box stands in for the marker',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '- [ ] buy milk\n\nend', 'mode=simple');
        const line = await page.locator('.cm-line').first().innerText();
        check(!line.includes('['), `the marker shows: ${JSON.stringify(line)}`);
        await page.locator('.cm-p-taskbox').first().click();
        check((await text(page)) === '- [x] buy milk\n\nend', `after the click: ${JSON.stringify(await text(page))}`);
        check((await page.locator('.cm-p-taskbox-checked').count()) === 1, 'the box is drawn ticked');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'editor widgets: dragging an image grip writes the new width into every reference',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '![Sea|400](img/sea.png)\n\n![Again](img/sea.png)\n\nend');
        const img = page.locator('img.cm-p-image').first();
        await img.waitFor();
        await img.click();
        const grip = page.locator('.cm-p-image-grip-sw').first();
        await grip.waitFor();
        const box = await grip.boundingBox();
        const x = box.x + box.width / 2;
        const y = box.y + box.height / 2;
        await page.mouse.move(x, y);
        await page.mouse.down();
        await page.mouse.move(x - 25, y);
        await page.mouse.move(x - 50, y);
        await page.mouse.up();
        const got = await text(page);
        check(got === '![Sea|450](img/sea.png)\n\n![Again|450](img/sea.png)\n\nend', `after the drag: ${JSON.stringify(got)}`);
        const width = await page.locator('img.cm-p-image').first().evaluate((el) => el.getBoundingClientRect().width);
        check(Math.round(width) === 450, `drawn width ${width}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'editor widgets: formulas render, a broken one in its error form, the source back under the cursor',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'A $x^2$ b\n\nbad $\\frac{1$ c\n\nend');
        check((await page.locator('.cm-p-math .katex').count()) >= 1, 'no rendered formula');
        check((await page.locator('.cm-p-math .katex-error').count()) === 1, 'no error form');
        await page.keyboard.press('Control+Home');
        await page.keyboard.press('End');
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.press('ArrowLeft');
        check((await page.locator('.cm-p-math-src').count()) === 1, 'the source does not show with the cursor at the formula');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  ...['paper', 'graphite'].map((theme) => ({
    name: `editor widgets: every widget drawn in the ${theme} theme`,
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, ALL, `theme=${theme}&mode=simple`);
        await page.evaluate(() => globalThis.__editor.view.dispatch({ selection: { anchor: globalThis.__editor.view.state.doc.length } }));
        await page.locator('img.cm-p-image').first().waitFor();
        await page.waitForFunction(() => [...document.querySelectorAll('img.cm-p-image')].every((i) => i.complete));
        for (const selector of ['.cm-p-taskbox', '.cm-p-math .katex', '.cm-p-math-block', '.cm-p-tableview', '.cm-p-image-remote', '.cm-p-file', '.cm-p-audio', '.cm-p-summary-arrow', '.cm-line.cm-p-frontmatter']) {
          check((await page.locator(selector).count()) > 0, `${theme}: nothing drawn for ${selector}`);
        }
        await page.waitForFunction(() => document.querySelector('.cm-p-audio__time')?.textContent?.includes('/'), null, { timeout: 3000 }).catch(() => {});
        const time = await page.locator('.cm-p-audio__time').innerText();
        check(time === '0:00 / 0:01', `${theme}: the player's time: ${time}`);
        const violations = await page.evaluate(() => globalThis.__violations);
        check(violations.length === 0, `${theme}: policy violations: ${violations.join(', ')}`);
        const dir = process.env.EDITOR_WIDGET_SHOTS ?? join(env.work, 'editor-widgets-shots');
        await mkdir(dir, { recursive: true });
        await writeFile(join(dir, `widgets-${theme}.png`), await page.screenshot({ fullPage: true, animations: 'disabled' }));
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
];
