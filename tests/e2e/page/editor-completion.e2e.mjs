// Completion with real key presses in Chromium: "#" and a letter offer the vault's tags, the most used
// first; "[[" offers note titles ranked by the match score; the arrows move the choice, Enter and Tab
// take it, Escape closes the list; a chosen title closes the link unless "]]" already follows.
import { join } from 'node:path';
import { serveEditorPage } from './editor-page.mjs';
import { check, withPage } from './harness.mjs';

let served;
async function editorPage(env) {
  served ??= serveEditorPage(join(env.work, 'editor-completion-page'));
  return served;
}

const vault = {
  tags: [
    { tag: 'работа/отчёты', count: 2 },
    { tag: 'ремонт', count: 5 },
    { tag: 'работа', count: 5 },
    { tag: 'дом', count: 9 },
  ],
  notes: [
    { title: 'Планы на год', path: 'Планы на год.md' },
    { title: 'Отпуск', path: 'Личное/Отпуск.md' },
    { title: 'Планы', path: 'Работа/Планы.md' },
  ],
};

async function open(page, site, doc, cursor) {
  await page.addInitScript(
    ([text, data]) => {
      globalThis.__editorDoc = text;
      globalThis.__tags = data.tags;
      globalThis.__notes = data.notes;
    },
    [doc, vault],
  );
  await page.setViewportSize({ width: 900, height: 700 });
  await page.goto(`${site.baseUrl}/`);
  await page.waitForSelector('.cm-content');
  await page.evaluate((at) => {
    globalThis.__editor.view.dispatch({ selection: { anchor: at } });
    globalThis.__editor.focus();
  }, cursor);
}

const text = (page) => page.evaluate(() => globalThis.__editor.view.state.doc.toString());
const cursor = (page) => page.evaluate(() => globalThis.__editor.view.state.selection.main.head);
const options = (page) => page.locator('.cm-tooltip-autocomplete li').allTextContents();
// The list ignores keys for a moment after it opens, so that a key meant for the text is not taken as a choice.
const listShown = async (page) => {
  await page.waitForSelector('.cm-tooltip-autocomplete li', { timeout: 5000 });
  await page.waitForTimeout(200);
};
const listGone = (page) => page.waitForSelector('.cm-tooltip-autocomplete', { state: 'detached', timeout: 5000 });
const chosen = (page) => page.locator('.cm-tooltip-autocomplete li[aria-selected]').textContent();

export const tests = [
  {
    name: 'completion: "#" and a letter offer tags by use; the arrows choose, Enter takes, Escape closes',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'Заметка\n\n', 9);
        await page.keyboard.type('#');
        await page.waitForTimeout(400);
        check((await page.locator('.cm-tooltip-autocomplete').count()) === 0, '"#" alone opens nothing');
        await page.keyboard.type('р');
        await listShown(page);
        const offered = await options(page);
        // Equal counts in Russian collation; each option shows its count after the tag.
        check(
          JSON.stringify(offered) === JSON.stringify(['#работа5', '#ремонт5', '#работа/отчёты2']),
          `tags starting with "р", the most used first: ${JSON.stringify(offered)}`,
        );
        check((await chosen(page)) === '#работа5', 'the first option is chosen');
        await page.keyboard.press('ArrowDown');
        check((await chosen(page)) === '#ремонт5', `ArrowDown moves the choice: ${await chosen(page)}`);
        await page.keyboard.press('Enter');
        await listGone(page);
        check((await text(page)) === 'Заметка\n\n#ремонт', `Enter puts the tag in: ${JSON.stringify(await text(page))}`);
        check((await cursor(page)) === 16, `the cursor stands after the tag: ${await cursor(page)}`);

        await page.keyboard.type(' #д');
        await listShown(page);
        await page.keyboard.press('Escape');
        await listGone(page);
        check((await text(page)) === 'Заметка\n\n#ремонт #д', 'Escape closes the list and keeps the text');
        await page.keyboard.press('Enter');
        check((await text(page)) === 'Заметка\n\n#ремонт #д\n', 'with the list closed Enter breaks the line');
        check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      });
    },
  },
  {
    name: 'completion: "[[" offers titles by match, Enter closes the link, Tab takes a title before "]]" without a second pair',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'См. \n\nИ ещё: ]]', 4);
        await page.keyboard.type('[[');
        await listShown(page);
        const all = (await options(page)).map((label) => label.replace(/\.md$/, ''));
        check(
          JSON.stringify(all) === JSON.stringify(['ОтпускЛичное/Отпуск', 'ПланыРабота/Планы', 'Планы на годПланы на год']),
          `an empty query offers every title in collation order, each with its path: ${JSON.stringify(all)}`,
        );
        await page.keyboard.press('Escape');
        await listGone(page);
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        // Typed at once, the query is read as a whole: prefix matches first, the shorter title ahead.
        await page.keyboard.type('[[пл');
        await listShown(page);
        const ranked = (await page.locator('.cm-tooltip-autocomplete li .cm-completionLabel').allTextContents());
        check(JSON.stringify(ranked) === JSON.stringify(['Планы', 'Планы на год']), `ranked by the match score: ${JSON.stringify(ranked)}`);
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('Enter');
        await listGone(page);
        check((await text(page)).startsWith('См. [[Планы на год]]\n'), `Enter puts the title in and closes the link: ${JSON.stringify(await text(page))}`);
        check((await cursor(page)) === 20, `the cursor stands after the closing brackets: ${await cursor(page)}`);

        const before = (await text(page)).indexOf(']]', 21);
        await page.evaluate((at) => globalThis.__editor.view.dispatch({ selection: { anchor: at } }), before);
        await page.keyboard.type('[[от');
        await listShown(page);
        await page.keyboard.press('Tab');
        await listGone(page);
        const after = await text(page);
        check(after.endsWith('И ещё: [[Отпуск]]'), `Tab takes the title; the "]]" already there closes it: ${JSON.stringify(after)}`);
        check((await cursor(page)) === after.length, 'the cursor stands after the existing brackets');
        check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      });
    },
  },
];
