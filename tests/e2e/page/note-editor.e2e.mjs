// The note editor screen in Chromium against the fake host: a note opened from a seeded vault,
// typed into and left, with its text in the vault file on the fake host; the title saved on its own;
// wiki and Markdown links typed into a note reaching the notes the vault resolves them to; a new
// note left untouched leaving no file;
// and a note with every construct in simple, pro and raw modes in the light and the dark theme,
// compared with the references (to be looked at in test-results/note-editor).
//   UPDATE_NOTE_EDITOR_REFS=1 node tests/e2e/page/run.mjs note-editor   (rewrites the references)
import { existsSync } from 'node:fs';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { compareImages } from '../ui-kit-compare.mjs';
import { check, notesOnDisk, repo, vaultOpened, withPage } from './harness.mjs';

const ROOT = '/home/user/Заметки';
const refDir = join(repo, 'tests/e2e/page/note-editor-ref');
const outDir = join(repo, 'test-results/note-editor');
const updating = process.env.UPDATE_NOTE_EDITOR_REFS === '1';

const EVERY_CONSTRUCT = [
  '# Всё сразу',
  '',
  'Абзац с **жирным**, *курсивом*, ~~зачёркнутым~~, ==подсветкой== и `кодом`. Ссылка на [сайт](https://example.org), на [[План]] и на [[Нет такой]]; #тег и сноска[^1]. H~2~O, E<sup>2</sup> и <small>мелко</small>.',
  '',
  '## Списки',
  '',
  '- пункт',
  '  - вложенный',
  '1. первый',
  '- [ ] сделать',
  '- [x] готово',
  '',
  '> Цитата в две строки,',
  '> вторая строка.',
  '> — Автор',
  '',
  '> [!note] Выноска',
  '> внутри выноски',
  '',
  '```js',
  'const answer = 42;',
  '```',
  '',
  '---',
  '',
  '| Имя | Число |',
  '|---|---|',
  '| а | 1 |',
  '',
  '[^1]: Текст сноски.',
  '',
].join('\n');

function seedVault({ root, theme, fixture }) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/План.md`, '# План\n\nсобрать отчёт к пятнице');
  host.fs.addFile(`${root}/Всё сразу.md`, fixture);
  host.fs.addFile(`${root}/Черновик.md`, 'первая строка без заголовка');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
  if (theme) localStorage.setItem('pernoka.appearance', JSON.stringify({ theme }));
}

async function openNote(env, page, path, width = 1100, height = 900) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width, height });
  await page.goto(`${env.baseUrl}/`);
  await vaultOpened(page);
  await page.evaluate((p) => globalThis.__pernokaDebug.controller.openNote(p), path);
  await page.waitForSelector('.pa-editor .cm-content', { timeout: 10000 });
  await page.evaluate(() => document.fonts.ready);
}

const fileText = (page, path) => page.evaluate((p) => globalThis.__fakeHost.fs.textAt(p), path);

async function waitForFile(page, path, predicate, message) {
  for (let i = 0; i < 50; i++) {
    const text = await fileText(page, path);
    if (text !== null && predicate(text)) return text;
    await page.waitForTimeout(100);
  }
  throw new Error(`${message}; the file holds ${JSON.stringify(await fileText(page, path))}`);
}

async function matchesReference(page, name, png) {
  await mkdir(outDir, { recursive: true });
  await writeFile(join(outDir, `${name}.png`), png);
  const refFile = join(refDir, `${name}.png`);
  if (updating || !existsSync(refFile)) {
    await mkdir(refDir, { recursive: true });
    if (updating) await writeFile(refFile, png);
    check(updating, `${name}: no reference image (run with UPDATE_NOTE_EDITOR_REFS=1)`);
    return;
  }
  const result = await compareImages(page, await readFile(refFile), png);
  if (!result.same && result.diff) await writeFile(join(outDir, `${name}.diff.png`), result.diff);
  check(result.same, `${name}: ${result.reason} (see ${outDir})`);
}

const seedArg = (theme) => ({ root: ROOT, theme, fixture: EVERY_CONSTRUCT });


const routeOf = (page) => page.evaluate(() => globalThis.__pernokaDebug.controller.getState().route);

function seedLinkedVault(root) {
  const host = globalThis.__fakeHost;
  host.fs.addFile(`${root}/Beta.md`, '# Beta Бет\n\nвторая заметка');
  host.fs.addFile(`${root}/Projects/Gamma.md`, '# Gamma\n\nв папке');
  host.fs.addFile(`${root}/Design/Design Sprint.md`, '# Design Sprint\n\nиз Notion');
  host.fs.addFile(`${root}/Ссылки.md`, '# Ссылки\n\n');
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

export const tests = [
  {
    name: 'the built page preloads the editor chunks beside its main script, before the stylesheet',
    run: async (env) => {
      const html = await readFile(join(env.page, 'index.html'), 'utf8');
      const tags = [...html.matchAll(/<(script|link)\b[^>]*>/g)].map((m) => m[0]).filter((tag) => !tag.includes('rel="icon"'));
      const kinds = tags.map((tag) => (tag.startsWith('<script') ? 'script' : /rel="(\w+)"/.exec(tag)[1]));
      check(kinds[0] === 'script' && kinds.at(-1) === 'stylesheet', `order: ${kinds.join(', ')}`);
      const preloads = tags.filter((tag) => tag.includes('modulepreload'));
      const names = preloads.map((tag) => /assets\/(.+)-[\w-]{8}\.js/.exec(tag)?.[1]).sort();
      const expected = ['autocomplete', 'editor', 'lang-css', 'lang-html', 'lang-javascript', 'lang-markdown', 'runtime'];
      check(JSON.stringify(names) === JSON.stringify(expected), `preloads: ${names.join(', ')}`);
      check(tags.every((tag) => tag.includes('crossorigin')), 'every script and link is anonymous cross-origin');
    },
  },
  {
    name: 'what is typed reaches the vault file, and leaving saves at once',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: seedArg() }, async ({ page, errors }) => {
        await openNote(env, page, 'План.md');
        check((await page.inputValue('.pa-editor__title')) === 'План', 'the title field shows the title heading');
        const untouched = await fileText(page, `${ROOT}/План.md`);
        check(untouched === '# План\n\nсобрать отчёт к пятнице', 'opening alone writes nothing');
        // On the text's first line: a click below the text would add a trailing line.
        await page.click('.cm-content .cm-line');
        await page.keyboard.press('Control+End');
        await page.keyboard.type(' и к понедельнику');
        // Leaving within the 500 ms saves without waiting for the pause.
        await page.click(`button[aria-label="Назад"]`);
        await waitForFile(page, `${ROOT}/План.md`, (text) => text.endsWith('к пятнице и к понедельнику\n') || text.endsWith('к пятнице и к понедельнику'), 'the typed text is in the file');
        check(errors.length === 0, errors.join('\n'));
      }),
  },
  {
    name: 'a title typed into a note without one is saved as its heading after the pause',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: seedArg() }, async ({ page, errors }) => {
        await openNote(env, page, 'Черновик.md');
        check((await page.inputValue('.pa-editor__title')) === 'Черновик', 'the file name stands in the empty title');
        await page.fill('.pa-editor__title', 'Новое имя');
        await page.keyboard.press('Enter');
        const text = await waitForFile(page, `${ROOT}/Черновик.md`, (t) => t.startsWith('# Новое имя'), 'the title is saved');
        check(text.includes('# Новое имя\n\nпервая строка без заголовка'), `title and body joined: ${JSON.stringify(text)}`);
        // Enter moved the cursor to the start of the body and inserted no line break.
        await page.keyboard.type('Сначала. ');
        await waitForFile(page, `${ROOT}/Черновик.md`, (t) => t.includes('\n\nСначала. первая строка'), 'typing went to the start of the body');
        check(errors.length === 0, errors.join('\n'));
      }),
  },
  {
    name: 'links typed into a note reach the notes the vault resolves them to: by path, file name, Markdown link and its percent escapes',
    run: (env) =>
      withPage(env, { seed: seedLinkedVault, seedArg: ROOT }, async ({ page, errors }) => {
        await openNote(env, page, 'Ссылки.md');
        await page.click('.cm-content .cm-line');
        await page.keyboard.press('Control+End');
        const links = [
          ['[[Projects/Gamma]]', '.cm-p-wiki', 'Projects/Gamma.md'],
          ['[[Beta]]', '.cm-p-wiki', 'Beta.md'],
          ['[beta](Beta.md#Раздел)', '.cm-p-link', 'Beta.md'],
          ['[Design Sprint](Design/Design%20Sprint.md)', '.cm-p-link', 'Design/Design Sprint.md'],
        ];
        for (const [link] of links) {
          await page.keyboard.type(`${link} `);
          // Past the closing brackets, whatever completion offered.
          await page.keyboard.press('Escape');
          await page.keyboard.press('End');
          await page.keyboard.press('Enter');
        }
        await page.keyboard.type('конец');
        await page.waitForTimeout(300);
        const drawn = await page.evaluate(() => ({
          dangling: document.querySelectorAll('.pa-editor .cm-p-wiki-dangling').length,
          cards: document.querySelectorAll('.pa-editor .cm-p-file').length,
        }));
        check(drawn.dangling === 0, `${drawn.dangling} wiki links drawn missing`);
        check(drawn.cards === 0, `${drawn.cards} file cards drawn for links to notes`);
        const before = await notesOnDisk(page, ROOT);
        for (const [link, selector, target] of links) {
          // Back to the note without loading the page again (the fake host's disk lives in the page).
          await page.evaluate(() => globalThis.__pernokaDebug.controller.openNote('Ссылки.md'));
          await page.waitForSelector('.pa-editor .cm-line >> text=конец');
          const line = page.locator('.pa-editor .cm-line', { hasText: link.startsWith('[[') ? link.slice(2, -2) : link.slice(1, link.indexOf(']')) });
          await line.locator(selector).first().click();
          await page.waitForFunction((id) => globalThis.__pernokaDebug.controller.getState().route.id === id, target, { timeout: 5000 }).catch(() => undefined);
          check(JSON.stringify(await routeOf(page)) === JSON.stringify({ name: 'note', id: target }), `${link} opened ${JSON.stringify(await routeOf(page))}`);
        }
        const after = await notesOnDisk(page, ROOT);
        check(
          JSON.stringify(Object.keys(after).sort()) === JSON.stringify(Object.keys(before).sort()),
          `no note was made by a click: ${JSON.stringify(Object.keys(after))}`,
        );
        check(errors.length === 0, errors.join('\n'));
      }),
  },
  {
    name: 'a new note left untouched leaves no file; typed into, the text and a title typed right after it are on disk',
    run: (env) =>
      withPage(env, { seed: seedVault, seedArg: seedArg() }, async ({ page, errors }) => {
        await openNote(env, page, 'План.md');
        const seeded = Object.keys(await notesOnDisk(page, ROOT)).sort();
        await page.keyboard.press('Control+n');
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.id !== 'План.md');
        const fresh = (await routeOf(page)).id;
        await page.waitForTimeout(1000);
        check(JSON.stringify(Object.keys(await notesOnDisk(page, ROOT)).sort()) === JSON.stringify(seeded), `an untouched note is on disk: ${JSON.stringify(await notesOnDisk(page, ROOT))}`);
        // Left for another note: still nothing.
        await page.click('button[aria-label="Назад"]');
        await page.waitForTimeout(500);
        check(!(fresh in (await notesOnDisk(page, ROOT))), `the note left untouched stayed: ${fresh}`);

        await page.keyboard.press('Control+n');
        await page.waitForSelector('.pa-editor .cm-content');
        await page.keyboard.press('Enter');
        await page.keyboard.type('первое слово');
        // The title right after the text, before the editor's pause: the save of the title holds the text too.
        await page.click('.pa-editor__title');
        await page.keyboard.type('Заголовок');
        await page.click('.cm-content');
        let text = null;
        for (let i = 0; i < 50 && text === null; i++) {
          const found = Object.entries(await notesOnDisk(page, ROOT)).find(([path]) => !seeded.includes(path));
          if (found && found[1].includes('# Заголовок') && found[1].includes('первое слово')) text = found[1];
          else await page.waitForTimeout(100);
        }
        check(text !== null && /^(---[\s\S]*?---\n)?# Заголовок\n\nпервое слово\n?$/.test(text), `the new note on disk: ${JSON.stringify(await notesOnDisk(page, ROOT))}`);
        check(errors.length === 0, errors.join('\n'));
      }),
  },
  ...['paper', 'graphite'].flatMap((theme) =>
    ['simple', 'pro', 'raw'].map((mode) => ({
      name: `a note with every construct in ${mode} mode, ${theme} theme, looks as in the reference`,
      run: (env) =>
        withPage(env, { seed: seedVault, seedArg: seedArg(theme) }, async ({ page, errors }) => {
          await openNote(env, page, 'Всё сразу.md', 1100, 1300);
          const modeButton = page.locator('.pa-modeswitch__btn').first();
          const pro = (await modeButton.getAttribute('aria-pressed')) === 'true';
          if ((mode === 'simple') === pro) await modeButton.click();
          if (mode === 'raw') await page.locator('.pa-modeswitch__btn').nth(1).click();
          await page.waitForFunction((raw) => !!document.querySelector('.cm-content.cm-p-raw') === raw, mode === 'raw');
          // The cursor rests in the title field, so no construct of the body is touched; in pro mode it
          // then goes into the bold word of the first paragraph, whose marks show dimmed.
          await page.click('.pa-editor__title');
          if (mode === 'pro') {
            await page.keyboard.press('Enter');
            for (let i = 0; i < 10; i++) await page.keyboard.press('ArrowRight');
          }
          await page.waitForTimeout(150);
          const png = await page.locator('.pa-editor').screenshot({ animations: 'disabled', caret: 'hide' });
          await matchesReference(page, `note-editor-${mode}-${theme}`, png);
          check(errors.length === 0, errors.join('\n'));
        }),
    })),
  ),
];
