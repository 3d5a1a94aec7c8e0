// Completion with real key presses in Chromium: "#" and a letter offer the vault's tags, the most used
// first; "[[" offers note titles ranked by the match score; the arrows move the choice, Enter and Tab
// take it, Escape closes the list; a chosen title closes the link unless "]]" already follows. Typed
// on, the list follows the query key by key; in the app, in a new note typed at a writer's pace with
// saves and list refreshes meanwhile, it never offers the note itself and Enter takes the first match.
import { join } from 'node:path';
import { serveEditorPage } from './editor-page.mjs';
import { check, notesOnDisk, vaultOpened, withPage } from './harness.mjs';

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
const labels = (page) => page.locator('.cm-tooltip-autocomplete li .cm-completionLabel').allTextContents();

const ROOT = '/home/user/Заметки';

function seedVault(root) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Delta plan.md`, '# Delta plan\n\nчто делать');
  host.fs.addFile(`${root}/Заметка о погоде.md`, '# Заметка о погоде\n\nдождь');
  host.fs.addFile(`${root}/Идеи/Dear diary.md`, '# Dear diary\n\nнабросок');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}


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
  {
    name: 'completion: typed on, the list follows the query key by key, and Enter takes the first of it',
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'Заметка\n\n', 9);
        await page.keyboard.type('#р');
        await listShown(page);
        check(JSON.stringify(await options(page)) === JSON.stringify(['#работа5', '#ремонт5', '#работа/отчёты2']), `after "#р": ${JSON.stringify(await options(page))}`);
        await page.keyboard.type('е', { delay: 300 });
        await page.waitForTimeout(300);
        check(JSON.stringify(await options(page)) === JSON.stringify(['#ремонт5']), `after "#ре": ${JSON.stringify(await options(page))}`);
        await page.keyboard.press('Enter');
        await listGone(page);
        await page.keyboard.type(' [[', { delay: 300 });
        await listShown(page);
        for (const letter of 'го') await page.keyboard.type(letter, { delay: 300 });
        await page.waitForTimeout(300);
        check(JSON.stringify(await labels(page)) === JSON.stringify(['Планы на год']), `after "[[го": ${JSON.stringify(await labels(page))}`);
        await page.keyboard.press('Enter');
        await listGone(page);
        check((await text(page)) === 'Заметка\n\n#ремонт [[Планы на год]]', `the first of the list taken: ${JSON.stringify(await text(page))}`);
        check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      });
    },
  },
  {
    name: 'completion in a new note of the app typed at a writer\'s pace, through saves: the list answers the query, never the note itself',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: ROOT }, async ({ page, errors }) => {
        await page.setViewportSize({ width: 1100, height: 800 });
        await page.goto(`${env.baseUrl}/`);
        await vaultOpened(page);
        await page.evaluate(() => globalThis.__pernokaDebug.controller.createNote());
        await page.waitForSelector('.pa-editor .cm-content');
        // From the title field of the new note into its text.
        await page.keyboard.press('Enter');
        // A pause after the first words: they are saved, the note is listed and the lists refresh.
        await page.keyboard.type('see ', { delay: 300 });
        await page.waitForTimeout(900);
        await page.keyboard.type('[[', { delay: 300 });
        await listShown(page);
        const all = (await labels(page)).sort();
        check(JSON.stringify(all) === JSON.stringify(['Dear diary', 'Delta plan', 'Заметка о погоде']), `"[[" offers the other notes only: ${JSON.stringify(all)}`);
        // Another save while the list is open.
        await page.waitForTimeout(900);
        const seen = [];
        for (const letter of 'Del') {
          await page.keyboard.type(letter);
          await page.waitForTimeout(300);
          seen.push((await labels(page)).join(' | '));
        }
        check(JSON.stringify(seen) === JSON.stringify(['Dear diary | Delta plan', 'Dear diary | Delta plan', 'Delta plan']), `the list after each key: ${JSON.stringify(seen)}`);
        await page.keyboard.press('Enter');
        await listGone(page);
        await page.keyboard.type(' дальше');
        // Leaving saves at once.
        await page.click('button[aria-label="Назад"]');
        let files = {};
        for (let i = 0; i < 50; i++) {
          files = await notesOnDisk(page, ROOT);
          if (Object.values(files).some((body) => body.includes('дальше'))) break;
          await page.waitForTimeout(100);
        }
        const written = Object.entries(files).filter(([path]) => !['Delta plan.md', 'Заметка о погоде.md', 'Идеи/Dear diary.md'].includes(path));
        check(written.length === 1 && written[0][1].trim().endsWith('see [[Delta plan]] дальше'), `the new note on disk: ${JSON.stringify(files)}`);
        check(errors.length === 0, `page errors: ${errors.join('; ')}`);
      }),
  },
];
