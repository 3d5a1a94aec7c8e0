// The note editor's keys and clicks with real key presses and pointer clicks in Chromium, in both
// editor modes: Enter after every kind of closing mark, arrows across hidden marks, select-all and
// replace on a note longer than the screen, undo and redo, the formatting keys, Tab and Shift-Tab in
// lists with the focus kept in the editor, and clicks on wiki links, tags and links.
import { join } from 'node:path';
import { serveEditorPage } from './editor-page.mjs';
import { check, withPage } from './harness.mjs';

let served;
async function editorPage(env) {
  served ??= serveEditorPage(join(env.work, 'editor-keys-page'));
  return served;
}

/** The editor page on `doc` in `mode`, focused, with the cursor at the end of the text. */
async function open(page, site, doc, query = '') {
  await page.addInitScript((text) => {
    globalThis.__editorDoc = text;
  }, doc);
  await page.setViewportSize({ width: 900, height: 700 });
  await page.goto(`${site.baseUrl}/?${query}`);
  await page.waitForSelector('.cm-content');
  // Focused without a click: a click below the text would add a trailing line.
  await page.evaluate(() => globalThis.__editor.focus());
  await page.keyboard.press('Control+End');
}

const text = (page) => page.evaluate(() => globalThis.__editor.view.state.doc.toString());
const head = (page) => page.evaluate(() => globalThis.__editor.view.state.selection.main.head);
const focusInEditor = (page) => page.evaluate(() => document.activeElement?.closest('.cm-editor') !== null);
const calls = (page) => page.evaluate(() => globalThis.__calls);

const CLOSERS = ['**bold**', '*it*', '`code`', '[[Scratch]]', '[a](b)', '~~st~~', '==hi==', '<u>u</u>', '#tag'];

export const tests = [
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: Enter after every closing mark at a line end breaks the line once`,
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '', `mode=${mode}`);
        for (const construct of CLOSERS) {
          await page.keyboard.press('Control+a');
          await page.keyboard.press('Backspace');
          await page.keyboard.type(`ends with ${construct}`);
          await page.keyboard.press('Enter');
          await page.keyboard.type('next line');
          const got = await text(page);
          check(got === `ends with ${construct}\nnext line`, `${mode}, after ${construct}: ${JSON.stringify(got)}`);
        }
        await page.keyboard.press('Control+a');
        await page.keyboard.type('one');
        await page.keyboard.press('Enter');
        await page.keyboard.type('two');
        await page.keyboard.press('Enter');
        await page.keyboard.type('three');
        check((await text(page)) === 'one\ntwo\nthree', `lines typed with Enter: ${JSON.stringify(await text(page))}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: typing blocks with the keyboard keeps them apart and closes fences`,
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '', `mode=${mode}`);
        const steps = [
          'Заголовок', 'Enter', 'Абзац текста', 'Enter', '-', ' пункт', 'Enter', 'второй', 'Enter', 'Enter',
          '[] ', 'задача', 'Enter', 'Enter', '```js', 'Enter', 'x = 1', 'ArrowDown', 'End', 'Enter', '> цитата', 'Enter', 'Enter', 'конец',
        ];
        for (const step of steps) {
          if (/^(Enter|ArrowDown|End)$/.test(step)) await page.keyboard.press(step);
          else await page.keyboard.type(step);
        }
        // In simple mode Enter at the visible start of a quote line (the empty "> " here) opens a line
        // above it, so the last words stay quoted; in pro mode the empty quote line is left.
        const want = [
          'Заголовок', 'Абзац текста', '', '- пункт', '- второй', '', '- [ ] задача', '', '```js', 'x = 1', '```', '> цитата', '',
          mode === 'simple' ? '> конец' : 'конец',
        ].join('\n');
        const got = await text(page);
        check(got === want, `${mode}: ${JSON.stringify(got)}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: the arrow keys walk across hidden marks both ways`,
    async run(env) {
      const site = await editorPage(env);
      const doc = 'a **bold** b *italic* c `code` [[Note|alias]] [x](https://x.ru) ==hi==';
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, doc, `mode=${mode}`);
        for (const [home, key, target] of [
          ['Home', 'ArrowRight', doc.length],
          ['End', 'ArrowLeft', 0],
        ]) {
          await page.keyboard.press(home);
          let at = await head(page);
          for (let presses = 0; at !== target; presses++) {
            check(presses <= doc.length, `${key} never reached ${target} (at ${at})`);
            await page.keyboard.press(key);
            const next = await head(page);
            check(next !== at, `${key} is stuck at ${at} of ${JSON.stringify(doc)}`);
            at = next;
          }
        }
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  {
    name: 'Ctrl+A takes the whole of a long note, and typing replaces all of it',
    async run(env) {
      const site = await editorPage(env);
      const doc = Array.from({ length: 300 }, (_, i) => `Строка ${i + 1} с **жирным** и [[ссылкой]]`).join('\n');
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, doc, 'mode=simple');
        await page.keyboard.press('Control+Home');
        await page.keyboard.press('Control+a');
        await page.keyboard.type('x');
        check((await text(page)) === 'x', `after select-all and a key: ${(await text(page)).length} characters left`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'undo, redo, bold and italic keys',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'start', 'mode=simple');
        await page.keyboard.type(' more');
        await page.keyboard.press('Control+z');
        check((await text(page)) === 'start', `undo: ${JSON.stringify(await text(page))}`);
        await page.keyboard.press('Control+y');
        check((await text(page)) === 'start more', `redo: ${JSON.stringify(await text(page))}`);
        // Nothing is left to redo: Ctrl+Shift+Z (the shifted key a keyboard sends) changes nothing.
        await page.keyboard.press('Control+Shift+Z');
        check((await text(page)) === 'start more', `redo with nothing to redo: ${JSON.stringify(await text(page))}`);
        await page.keyboard.press('Shift+Home');
        await page.keyboard.press('Control+b');
        check((await text(page)) === '**start more**', `bold: ${JSON.stringify(await text(page))}`);
        await page.keyboard.press('Control+i');
        check((await text(page)) === '***start more***', `italic: ${JSON.stringify(await text(page))}`);
        await page.keyboard.press('Control+z');
        await page.keyboard.press('Control+z');
        check((await text(page)) === 'start more', `undo of the formatting: ${JSON.stringify(await text(page))}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'lists continue on Enter; Tab and Shift+Tab move items and keep the focus in the editor',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '', 'mode=simple&controls=1');
        await page.keyboard.type('- one');
        await page.keyboard.press('Enter');
        await page.keyboard.type('two');
        check((await text(page)) === '- one\n- two', `continued list: ${JSON.stringify(await text(page))}`);
        await page.keyboard.press('Tab');
        check((await text(page)) === '- one\n  - two', `Tab: ${JSON.stringify(await text(page))}`);
        check(await focusInEditor(page), 'Tab in a list moved the focus out of the editor');
        await page.keyboard.press('Shift+Tab');
        check((await text(page)) === '- one\n- two', `Shift+Tab: ${JSON.stringify(await text(page))}`);
        check(await focusInEditor(page), 'Shift+Tab in a list moved the focus out of the editor');
        await page.keyboard.press('Enter');
        await page.keyboard.press('Enter');
        await page.keyboard.type('after');
        // The emptied item at the end leaves a blank line, so the next paragraph does not join the list.
        check((await text(page)) === '- one\n- two\n\nafter', `Enter on an empty item: ${JSON.stringify(await text(page))}`);
        // On a plain line Tab is the page's: the focus moves on to the next control.
        await page.keyboard.press('Tab');
        check((await page.evaluate(() => document.activeElement?.id)) === 'after', 'Tab on a plain line kept the focus');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'clicks follow wiki links (with heading and alias, Ctrl for aside), create missing notes, open tags and links',
    async run(env) {
      const site = await editorPage(env);
      const doc = 'См. [[Note#Heading|заметку]], [[Missing]], #работа и [сайт](https://example.com).\n\nКонец';
      await withPage(env, { seed: () => void (globalThis.__wikiTitles = ['Note']) }, async ({ page, errors }) => {
        await open(page, site, doc, 'mode=simple');
        const wiki = page.locator('.cm-p-wiki').filter({ hasText: 'заметку' }).first();
        const drawn = await wiki.getAttribute('class');
        check(!drawn.includes('cm-p-wiki-dangling'), `an existing note with a heading drawn as missing: ${drawn}`);
        await wiki.click();
        await wiki.click({ modifiers: ['Control'] });
        await page.locator('.cm-p-wiki-dangling').first().click();
        await page.locator('.cm-p-tag').first().click();
        await page.locator('.cm-p-link').first().click();
        const seen = await calls(page);
        const want = [
          ['openWikiLink', 'Note', 'same'],
          ['openWikiLink', 'Note', 'aside'],
          ['createNote', 'Missing'],
          ['openTag', 'работа'],
          ['openAttachment', 'https://example.com'],
        ];
        check(JSON.stringify(seen) === JSON.stringify(want), `calls: ${JSON.stringify(seen)}`);
        check((await text(page)) === doc, 'a click changed the text');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
];
