// The find and replace panel with real key presses in Chromium: Mod-f opens it with its counter,
// matching is literal and ignores letter case, a selection seeds the query, Mod-h adds the replace
// row, replace all is one undo step, and Escape closes the panel before it leaves anything else.
import { join } from 'node:path';
import { serveEditorPage } from './editor-page.mjs';
import { check, withPage } from './harness.mjs';

let served;
async function editorPage(env) {
  served ??= serveEditorPage(join(env.work, 'editor-find-page'));
  return served;
}

async function open(page, site, doc) {
  await page.addInitScript((text) => {
    globalThis.__editorDoc = text;
  }, doc);
  await page.setViewportSize({ width: 900, height: 700 });
  await page.goto(`${site.baseUrl}/`);
  await page.waitForSelector('.cm-content');
  await page.evaluate(() => globalThis.__editor.focus());
}

const text = (page) => page.evaluate(() => globalThis.__editor.view.state.doc.toString());
const counter = (page) => page.locator('.cm-p-find-count').textContent();
const place = (page, pos) => page.evaluate((at) => globalThis.__editor.view.dispatch({ selection: { anchor: at } }), pos);
const selected = (page) =>
  page.evaluate(() => {
    const { from, to } = globalThis.__editor.view.state.selection.main;
    return [from, to];
  });

export const tests = [
  {
    name: 'find: Mod-f opens the panel; the counter follows the cursor; matching is literal and case-blind',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        const doc = 'кот и Кот и КОТ\na.b и axb и [x]\nЁж и ёж, но не еж';
        await open(page, site, doc);
        await place(page, 3);
        await page.keyboard.press('Control+f');
        await page.waitForSelector('.cm-p-find');
        check(await page.evaluate(() => document.activeElement?.getAttribute('main-field') === 'true'), 'the search field has the focus');
        check(await page.locator('.cm-p-find input').nth(1).isHidden(), 'find alone hides the replace field');
        await page.keyboard.type('кот');
        check((await counter(page)) === '2 из 3', `cursor before the second match: ${await counter(page)}`);
        await page.keyboard.press('Enter');
        check(JSON.stringify(await selected(page)) === '[6,9]', `Enter selects the next match: ${await selected(page)}`);
        await page.keyboard.press('Enter');
        check((await counter(page)) === '3 из 3', `after two finds: ${await counter(page)}`);
        await page.keyboard.press('Shift+Enter');
        check(JSON.stringify(await selected(page)) === '[6,9]', `Shift+Enter goes back: ${await selected(page)}`);
        const cases = [
          ['a.b', '1 из 1'],
          ['[x]', '1 из 1'],
          ['ёж', '1 из 2'],
          ['еж', '1 из 1'],
          ['нет такого', 'Ничего не нашлось'],
          ['', ''],
        ];
        for (const [query, want] of cases) {
          await place(page, 0);
          await page.locator('.cm-p-find [main-field]').fill('');
          await page.locator('.cm-p-find [main-field]').focus();
          if (query) await page.keyboard.type(query);
          const got = await counter(page);
          check(got === want, `query ${JSON.stringify(query)}: ${JSON.stringify(got)}, want ${JSON.stringify(want)}`);
        }
        await page.keyboard.press('Escape');
        check((await page.locator('.cm-p-find').count()) === 0, 'Escape in the field closes the panel');
        check(await page.evaluate(() => document.activeElement?.closest('.cm-editor') !== null), 'the editor has the focus back');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'find: a selection of up to 100 characters seeds the query; a longer one keeps the last',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        const long = 'д'.repeat(120);
        await open(page, site, `слово и слово\n${long}`);
        await page.evaluate(() => globalThis.__editor.view.dispatch({ selection: { anchor: 8, head: 13 } }));
        await page.keyboard.press('Control+f');
        await page.waitForSelector('.cm-p-find');
        const field = page.locator('.cm-p-find [main-field]');
        check((await field.inputValue()) === 'слово', `seeded: ${await field.inputValue()}`);
        check((await counter(page)) === '2 из 2', `counter of the seed: ${await counter(page)}`);
        // Back in the editor with a long selection: Mod-f focuses the field and keeps the query.
        await page.evaluate(() => globalThis.__editor.focus());
        await page.evaluate((from) => globalThis.__editor.view.dispatch({ selection: { anchor: from, head: from + 120 } }), 14);
        await page.keyboard.press('Control+f');
        check((await field.inputValue()) === 'слово', `a long selection leaves the query: ${await field.inputValue()}`);
        check(await page.evaluate(() => document.activeElement?.getAttribute('main-field') === 'true'), 'the field is focused again');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'replace: Mod-h shows the replace row, Mod-f hides it, replace all is one undo step',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        const doc = 'Кот спит. кот ест. КОТ.';
        await open(page, site, doc);
        await page.keyboard.press('Control+h');
        await page.waitForSelector('.cm-p-find');
        const replaceField = page.locator('.cm-p-find input').nth(1);
        check(await replaceField.isVisible(), 'Mod-h shows the replace field');
        await page.keyboard.type('кот');
        await page.keyboard.press('Control+f');
        check(await replaceField.isHidden(), 'Mod-f on the open panel hides the replace row');
        await page.keyboard.press('Control+h');
        check(await replaceField.isVisible(), 'Mod-h shows it again without closing the panel');
        await replaceField.focus();
        await page.keyboard.type('пёс');
        await page.keyboard.press('Shift+Enter');
        check((await text(page)) === doc, 'Shift+Enter in the replace field finds, it does not replace');
        await page.getByRole('button', { name: 'Заменить всё' }).click();
        check((await text(page)) === 'пёс спит. пёс ест. пёс.', `replaced all: ${await text(page)}`);
        check((await counter(page)) === 'Ничего не нашлось', `counter after replacing: ${await counter(page)}`);
        await page.keyboard.press('Control+z');
        check((await text(page)) === doc, `one undo brings back every match: ${await text(page)}`);
        await page.keyboard.press('Escape');
        check((await page.locator('.cm-p-find').count()) === 0, 'Escape in the editor closes the panel');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'find: the counter stays exact while typing in the text with the panel open',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'ab ab ab\n'.repeat(200));
        await page.keyboard.press('Control+f');
        await page.keyboard.type('ab');
        check((await counter(page)) === '1 из 600', `initial: ${await counter(page)}`);
        await page.evaluate(() => globalThis.__editor.focus());
        await place(page, 4);
        // Typing "a" before "b ab" makes "aab": still one match there; then a new "ab" is typed.
        await page.keyboard.type('xab');
        await page.keyboard.press('Home');
        await page.keyboard.press('Delete');
        const want = await page.evaluate(() => (globalThis.__editor.view.state.doc.toString().match(/ab/gi) ?? []).length);
        const got = await counter(page);
        check(got.endsWith(` из ${want}`), `after edits: ${got}, want total ${want}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];

// Focus mode shares the Escape key with the panel, so its keys are tried here too.
const focusClasses = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.cm-line')].slice(0, 7).map((line) => (line.classList.contains('cm-p-focus-active') ? 'A' : line.classList.contains('cm-p-focus-dim') ? 'd' : '-')).join(''),
  );

tests.push(
  {
    name: 'focus mode: Mod-Shift-f dims all but the cursor paragraph; Escape closes the panel first, then leaves',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'one\ntwo\n\nthree\n\nfour\nfive');
        await place(page, 1);
        await page.keyboard.press('Control+Shift+F');
        check((await focusClasses(page)) === 'AAddddd', `cursor in the first paragraph: ${await focusClasses(page)}`);
        check((await page.locator('.cm-p-focus-hint').textContent()) === 'фокус · Esc — выйти', 'the hint is shown');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        check((await focusClasses(page)) === 'ddAdddd', `a blank line alone is active: ${await focusClasses(page)}`);
        await page.keyboard.press('Control+f');
        await page.waitForSelector('.cm-p-find');
        await page.evaluate(() => globalThis.__editor.focus());
        await page.keyboard.press('Escape');
        check((await page.locator('.cm-p-find').count()) === 0, 'the first Escape closes the panel');
        check((await page.locator('.cm-p-focus-hint').count()) === 1, 'focus mode stays on');
        await page.keyboard.press('Escape');
        check((await focusClasses(page)) === '-------', `the second Escape leaves focus mode: ${await focusClasses(page)}`);
        check((await page.locator('.cm-p-focus-hint').count()) === 0, 'the hint is gone');
        await page.keyboard.press('Control+Shift+F');
        await page.keyboard.press('Control+Shift+F');
        check((await page.locator('.cm-p-focus-hint').count()) === 0, 'toggled twice: no hint left');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'focus mode: with typewriter on the cursor line is kept centred, and only in focus mode',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await page.addInitScript(() => {
          globalThis.__editorDoc = Array.from({ length: 200 }, (_, i) => `line ${i}`).join('\n');
        });
        await page.setViewportSize({ width: 900, height: 700 });
        await page.goto(`${site.baseUrl}/?typewriter=1`);
        await page.waitForSelector('.cm-content');
        await page.evaluate(() => globalThis.__editor.focus());
        const scroll = () => page.evaluate(() => globalThis.__editor.view.scrollDOM.scrollTop + window.scrollY);
        const offCentre = () =>
          page.evaluate(() => {
            const { view } = globalThis.__editor;
            // The page, or the editor's own scroller when it has one, is what scrolls.
            const box = view.scrollDOM.getBoundingClientRect();
            const top = Math.max(0, box.top);
            const bottom = Math.min(window.innerHeight, box.bottom);
            const caret = view.coordsAtPos(view.state.selection.main.head);
            return Math.abs((caret.top + caret.bottom) / 2 - (top + bottom) / 2);
          });
        for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowDown');
        await page.waitForTimeout(100);
        check((await scroll()) === 0, `focus mode off: no scrolling by itself (${await scroll()})`);
        await page.keyboard.press('Control+Shift+F');
        for (let i = 0; i < 40; i++) await page.keyboard.press('ArrowDown');
        await page.waitForTimeout(150);
        const off = await offCentre();
        check(off < 30, `the cursor line is centred: ${off} px off`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
);
