// The note editor's keys and clicks with real key presses and pointer clicks in Chromium, in both
// editor modes: Enter after every kind of closing mark, arrows across hidden marks, select-all and
// replace on a note longer than the screen, undo and redo, the formatting keys as switches, Backspace
// and Delete by hidden marks, leaving a list with Backspace, Tab and Shift-Tab in lists with the focus
// kept in the editor, Enter ending a quote on its empty line, an empty pair of formatting marks taken
// off when the caret leaves it, clicks on wiki links, tags and links, and a callout as drawn (its
// screenshots in test-results/editor-keys). In the whole page against the fake host: focus mode
// switched by key, palette and the note sheet keeps the keyboard and the cursor in the text, and a new
// note's empty title field beside an untitled note.
import { mkdir, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { serveEditorPage } from './editor-page.mjs';
import { check, notesOnDisk, repo, vaultOpened, withPage } from './harness.mjs';

const shotDir = join(repo, 'test-results/editor-keys');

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

/** Presses keys ("Enter", "Control+b") and types text ("!word") in order. */
async function act(page, steps) {
  for (const step of steps) {
    if (step.startsWith('!')) await page.keyboard.type(step.slice(1));
    else await page.keyboard.press(step);
  }
}

/** Empties the editor with the keyboard. */
async function clear(page) {
  await page.keyboard.press('Control+a');
  await page.keyboard.press('Backspace');
}

/** The vault of the whole app's tests against the fake host. */
const APP_ROOT = '/home/user/Заметки';

/** In the page, before the app starts: the notes (name → text) in the vault at `root`, opened at start. */
function seedAppVault({ root, files }) {
  const host = globalThis.__fakeHost;
  for (const [name, text] of Object.entries(files)) host.fs.addFile(`${root}/${name}`, text);
  host.stores.seed('prefs.json', { 'desktop.vaultPath.local': root, onboarded: true });
}

/** The whole app with the note open and the cursor at the end of its line that holds `line`. */
async function openInApp(page, env, note, line) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width: 1100, height: 800 });
  await page.goto(`${env.baseUrl}/`);
  await vaultOpened(page);
  await page.evaluate((path) => globalThis.__pernokaDebug.controller.openNote(path), note);
  await page.waitForSelector('.pa-editor .cm-content', { timeout: 10000 });
  await page.click(`.pa-editor .cm-line >> text=${line}`);
  await page.keyboard.press('End');
}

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
        // Enter on the empty "> " line ends the quote in both modes, as on an empty list item.
        const want = ['Заголовок', 'Абзац текста', '', '- пункт', '- второй', '', '- [ ] задача', '', '```js', 'x = 1', '```', '> цитата', '', 'конец'].join('\n');
        const got = await text(page);
        check(got === want, `${mode}: ${JSON.stringify(got)}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: Enter on the empty line of a quote or callout ends it, also with the caret before the hidden marker`,
    async run(env) {
      const site = await editorPage(env);
      // [steps, the text after them]; in simple mode ArrowLeft from the start of an empty quote line's
      // text puts the caret before the hidden "> ", where Enter ends the quote all the same.
      const cases = [
        [['!> [!tip] Clean', 'Enter', '!body text', 'Enter', 'Enter', '!Out?'], '> [!tip] Clean\n> body text\n\nOut?'],
        [['!> plain quote', 'Enter', 'Enter', 'Enter', '!Out'], '> plain quote\n\n\nOut'],
        ...(mode === 'simple' ? [[['!> left', 'Enter', 'ArrowLeft', 'Enter', '!Out'], '> left\n\nOut']] : []),
      ];
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '', `mode=${mode}`);
        for (const [steps, want] of cases) {
          await clear(page);
          await act(page, steps);
          const got = await text(page);
          check(got === want, `${mode}, ${steps.join(' ')}: ${JSON.stringify(got)}`);
        }
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: an empty pair of formatting marks comes off when the caret leaves it by Enter, an arrow key or a click`,
    async run(env) {
      const site = await editorPage(env);
      const keys = ['Control+b', 'Control+i', 'Control+Shift+X', 'Control+u', 'Control+Shift+U'];
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '', `mode=${mode}`);
        for (const key of keys) {
          // Enter: nothing is left at the line end nor at the next line's start, where a bold word follows.
          await clear(page);
          await act(page, ['!x ', key, 'Enter', '!next ', 'Control+b', '!pending', 'Control+b']);
          const got = await text(page);
          check(got === 'x \nnext **pending**', `${mode}, ${key} then Enter: ${JSON.stringify(got)}`);
          for (const arrow of ['ArrowLeft', 'ArrowRight', 'ArrowUp']) {
            await clear(page);
            await act(page, ['!top', 'Enter', '!x ', key, arrow, '!y']);
            // Up lands in "top" where the caret's place on the screen says; the marks are gone all the same.
            const moved = await text(page);
            const ok = arrow === 'ArrowUp' ? moved.endsWith('\nx ') && moved.replace('y', '') === 'top\nx ' : moved === 'top\nx y';
            check(ok, `${mode}, ${key} then ${arrow}: ${JSON.stringify(moved)}`);
          }
        }
        // A click on another line.
        await clear(page);
        await act(page, ['!first', 'Enter', '!x ', 'Control+b']);
        await page.locator('.cm-line').first().click({ position: { x: 2, y: 5 } });
        await page.keyboard.type('z');
        let got = await text(page);
        check(got === 'zfirst\nx ', `${mode}, Ctrl+B then a click: ${JSON.stringify(got)}`);
        // On an empty list item the list is left as without the pair.
        await clear(page);
        await act(page, ['!- a', 'Enter', 'Control+b', 'Enter', '!b']);
        got = await text(page);
        check(got === '- a\n\nb', `${mode}, Ctrl+B on an empty item then Enter: ${JSON.stringify(got)}`);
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
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: the formatting keys are switches: a second press ends the span, an empty pair goes`,
    async run(env) {
      const site = await editorPage(env);
      const toggles = [
        ['Control+b', '**', '**'],
        ['Control+i', '*', '*'],
        ['Control+Shift+X', '~~', '~~'],
        ['Control+u', '==', '=='],
        ['Control+Shift+U', '<u>', '</u>'],
      ];
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, '', `mode=${mode}`);
        for (const [key, open, close] of toggles) {
          await clear(page);
          // On, a word, off, more words; then on and off with nothing between; then a new line.
          await act(page, ['!word ', key, '!w', key, '! plain', key, key, 'Enter', '!next']);
          const got = await text(page);
          check(got === `word ${open}w${close} plain\nnext`, `${mode}, ${key}: ${JSON.stringify(got)}`);
        }
        // An empty pair right after a span of the same kind comes off too.
        await clear(page);
        await act(page, ['Control+i', '!it', 'Control+i', 'Control+i', 'Control+i', '! end']);
        check((await text(page)) === '*it* end', `${mode}, italic twice after italic: ${JSON.stringify(await text(page))}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: Backspace and Delete next to marks, and Backspace leaving a list`,
    async run(env) {
      const site = await editorPage(env);
      // In simple mode a hidden mark is passed over and the visible letter beside it goes, an emptied
      // span taking its marks along; in pro mode the marks show and are deleted as characters.
      const cases = [
        ['word **bold** plain', ['End', ...Array(10).fill('Backspace')], { simple: 'word ', pro: 'word **bo' }],
        ['word **bold** plain', ['End', ...Array(7).fill('Backspace'), '!er'], { simple: 'word **boler**', pro: 'word **bold*er' }],
        ['**bold** and ==mark==', ['Control+Home', ...Array(4).fill('Delete')], { simple: ' and ==mark==', pro: 'ld** and ==mark==' }],
        ['see [[Note]] x', ['End', ...Array(6).fill('Backspace')], { simple: 'see ', pro: 'see [[No' }],
      ];
      await withPage(env, {}, async ({ page, errors }) => {
        for (const [doc, steps, want] of cases) {
          await open(page, site, doc, `mode=${mode}`);
          await act(page, steps);
          const got = await text(page);
          check(got === want[mode], `${mode}, ${JSON.stringify(doc)} after ${steps.join(' ')}: ${JSON.stringify(got)}`);
        }
        // Backspace on an empty item of the top level leaves the list as Enter does: what comes next is
        // a paragraph of its own, where the formatting keys work; a nested empty item is outdented.
        await open(page, site, '', `mode=${mode}`);
        await act(page, ['!- [ ] three', 'Enter', 'Backspace', '!after', 'Enter', 'Enter', '!next ', 'Control+b', '!b', 'Control+b']);
        let got = await text(page);
        check(got === '- [ ] three\n\nafter\n\nnext **b**', `${mode}, Backspace on an empty task: ${JSON.stringify(got)}`);
        await clear(page);
        await act(page, ['!- one', 'Enter', 'Backspace', '!two']);
        got = await text(page);
        check(got === '- one\n\ntwo', `${mode}, Backspace on an empty bullet: ${JSON.stringify(got)}`);
        await clear(page);
        await act(page, ['!- a', 'Enter', 'Tab', 'Backspace', '!b']);
        got = await text(page);
        check(got === '- a\n  b', `${mode}, Backspace on an empty nested item: ${JSON.stringify(got)}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  ...['simple', 'pro'].map((mode) => ({
    name: `${mode} mode: a callout typed with the keyboard is drawn as one box, its marker as a mark`,
    async run(env) {
      const site = await editorPage(env);
      await withPage(env, {}, async ({ page, errors }) => {
        await open(page, site, 'Абзац перед выноской.\n\n', `mode=${mode}`);
        await act(page, ['!> [!note] out of quote', 'Enter', '!second line']);
        check((await text(page)) === 'Абзац перед выноской.\n\n> [!note] out of quote\n> second line', `typed: ${JSON.stringify(await text(page))}`);
        const lines = await page.evaluate(() =>
          [...document.querySelectorAll('.cm-line')].slice(2, 4).map((line) => ({
            classes: line.className,
            shown: line.innerText,
            links: line.querySelectorAll('.cm-p-link').length,
            background: getComputedStyle(line).backgroundColor,
          })),
        );
        check(lines[0].classes.includes('cm-p-callout cm-p-callout-first'), `first line: ${lines[0].classes}`);
        check(lines[1].classes.includes('cm-p-callout cm-p-callout-last'), `last line: ${lines[1].classes}`);
        check(lines.every((line) => line.background !== 'rgba(0, 0, 0, 0)'), `no box behind the callout: ${lines.map((l) => l.background)}`);
        check(lines[0].links === 0, 'the callout marker is drawn as a link');
        // The cursor is on the second line, inside the quote: pro mode shows the first line's marks dimmed.
        await page.keyboard.press('ArrowUp');
        const shown = await page.evaluate(() => document.querySelectorAll('.cm-line')[2].innerText);
        const want = mode === 'pro' ? '> [!note] out of quote' : 'out of quote';
        check(shown === want, `${mode}: the first line reads ${JSON.stringify(shown)}`);
        await mkdir(shotDir, { recursive: true });
        await writeFile(join(shotDir, `callout-${mode}.png`), await page.screenshot({ animations: 'disabled', clip: { x: 0, y: 0, width: 900, height: 260 } }));
        check(errors.length === 0, errors.join('\n'));
      });
    },
  })),
  {
    name: 'a new note beside an untitled one has an empty title field; the title typed there names the file',
    async run(env) {
      const files = { 'Без названия.md': 'старая заметка без заголовка', 'План.md': '# План\n\nпункты' };
      await withPage(env, { seed: seedAppVault, seedArg: { root: APP_ROOT, files } }, async ({ page, errors }) => {
        await openInApp(page, env, 'План.md', 'пункты');
        await page.keyboard.press('Control+n');
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().route.id === 'Без названия 2.md', null, { timeout: 5000 });
        const title = page.locator('.pa-editor__title');
        await title.waitFor();
        await page.waitForFunction(() => document.activeElement?.classList.contains('pa-editor__title'), null, { timeout: 5000 });
        const shown = await title.evaluate((field) => ({ value: field.value, placeholder: field.placeholder, shown: field.matches(':placeholder-shown') }));
        check(shown.value === '' && shown.shown && shown.placeholder === 'Название заметки', `the new note's title field: ${JSON.stringify(shown)}`);
        await mkdir(shotDir, { recursive: true });
        await writeFile(join(shotDir, 'new-note-header.png'), await page.screenshot({ animations: 'disabled', caret: 'hide', clip: { x: 0, y: 0, width: 1100, height: 260 } }));
        await page.keyboard.type('CtrlN two');
        await page.keyboard.press('Enter');
        await page.keyboard.type('первые слова');
        const want = '# CtrlN two\n\nпервые слова';
        await page
          .waitForFunction(([path, text]) => globalThis.__fakeHost.fs.textAt(path)?.trimEnd() === text, [`${APP_ROOT}/CtrlN two.md`, want], { timeout: 5000 })
          .catch(() => {});
        const disk = await notesOnDisk(page, APP_ROOT);
        check(disk['CtrlN two.md']?.trimEnd() === want, `the notes on disk: ${JSON.stringify(disk)}`);
        check(disk['Без названия.md'] === files['Без названия.md'], 'the untitled note changed');
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'focus mode by key, palette and note sheet keeps the keyboard and the cursor in the text',
    async run(env) {
      const root = APP_ROOT;
      const files = { 'Фокус.md': '# Фокус\n\nпервый абзац\n\nвторой абзац\n\nтретий' };
      await withPage(env, { seed: seedAppVault, seedArg: { root, files } }, async ({ page, errors }) => {
        await openInApp(page, env, 'Фокус.md', 'второй абзац');
        const seen = () =>
          page.evaluate(() => ({
            on: globalThis.__pernokaDebug.controller.getState().focusMode,
            inEditor: document.activeElement?.closest('.pa-editor .cm-editor') != null,
            lit: [...document.querySelectorAll('.cm-line.cm-p-focus-active')].map((line) => line.textContent),
          }));
        const expect = async (how, on, words) => {
          await page.waitForFunction((want) => globalThis.__pernokaDebug.controller.getState().focusMode === want, on);
          // Past the frame in which the editor takes the keyboard back.
          await page.waitForTimeout(100);
          const now = await seen();
          check(now.inEditor, `${how}: the keyboard left the editor`);
          const lit = on ? [`второй абзац${words}`] : [];
          check(JSON.stringify(now.lit) === JSON.stringify(lit), `${how}: lit ${JSON.stringify(now.lit)}`);
        };
        const palette = async () => {
          await page.keyboard.press('Control+p');
          await page.waitForSelector('.pa-palette__input:focus');
          await page.keyboard.type('Режим фокуса');
          await page.keyboard.press('Enter');
        };
        await page.keyboard.press('Control+Shift+F');
        await expect('Ctrl+Shift+F', true, '');
        await page.keyboard.type(' один');
        // At once, while the completion still looks the word up: no list is open, so Escape leaves.
        await page.keyboard.press('Escape');
        await expect('Escape', false, ' один');
        await page.keyboard.type(' два');
        await palette();
        await expect('the palette on', true, ' один два');
        await page.keyboard.type(' три');
        await palette();
        await expect('the palette off', false, ' один два три');
        await page.keyboard.type(' четыре');
        await page.click('button[aria-label="Ещё"]');
        await page.getByRole('button', { name: 'Фокус', exact: true }).click();
        await expect('the note sheet', true, ' один два три четыре');
        await page.keyboard.type(' пять');
        await page.keyboard.press('Control+Shift+F');
        await expect('Ctrl+Shift+F off', false, ' один два три четыре пять');
        const file = `${root}/Фокус.md`;
        const want = '# Фокус\n\nпервый абзац\n\nвторой абзац один два три четыре пять\n\nтретий';
        await page.waitForFunction(([path, text]) => globalThis.__fakeHost.fs.textAt(path)?.trimEnd() === text, [file, want], { timeout: 5000 }).catch(() => {});
        const saved = await page.evaluate((path) => globalThis.__fakeHost.fs.textAt(path), file);
        check(saved?.trimEnd() === want, `the file holds ${JSON.stringify(saved)}`);
        check(errors.length === 0, errors.join('\n'));
      });
    },
  },
  {
    name: 'Escape in focus mode: an open completion list takes it while the next key is still looked up; then it leaves',
    async run(env) {
      const files = { 'Фокус.md': '# Фокус\n\nабзац', 'Теги.md': '# Теги\n\n#ремонт #работа' };
      await withPage(env, { seed: seedAppVault, seedArg: { root: APP_ROOT, files } }, async ({ page, errors }) => {
        await openInApp(page, env, 'Фокус.md', 'абзац');
        const focusMode = () => page.evaluate(() => globalThis.__pernokaDebug.controller.getState().focusMode);
        await page.keyboard.press('Control+Shift+F');
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().focusMode === true);
        await page.keyboard.type(' #р');
        await page.waitForSelector('.cm-tooltip-autocomplete', { timeout: 5000 });
        // The list shows, and the letter typed now is looked up again when Escape comes.
        await page.keyboard.type('е');
        await page.keyboard.press('Escape');
        await page.waitForSelector('.cm-tooltip-autocomplete', { state: 'detached', timeout: 5000 });
        await page.waitForTimeout(300);
        check((await focusMode()) === true, 'the Escape that closed the list also left focus mode');
        check((await page.locator('.cm-tooltip-autocomplete').count()) === 0, 'the list came back after Escape');
        await page.keyboard.press('Escape');
        await page.waitForFunction(() => globalThis.__pernokaDebug.controller.getState().focusMode === false, null, { timeout: 5000 });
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
