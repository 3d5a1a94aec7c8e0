// The note editor's keys in the real window, pressed on the X keyboard with xdotool (not through the
// page): Enter after a bold word at a line end, Ctrl+Z, Tab in a list and Ctrl+A with typing over the
// selection; and in both editor modes Ctrl+B as a switch, Backspace by hidden marks, Backspace on an
// empty task item, typing in focus mode, Enter ending a callout on its empty line and an empty bold
// pair left by Enter; and a new note's empty title field. Each is checked in the saved Markdown file.
// The window manager (openbox) gives the window the keyboard focus as a desktop does.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { mainWindows, openNoteInMode, startWindowManager, until, x } from './lib/x11.mjs';

/**
 * Key names or text on the X keyboard (XTEST, as a real keyboard; the active window takes them), after
 * making sure the window is the active one.
 */
async function keys(window, ...names) {
  await x('xdotool', 'windowactivate', '--sync', window);
  await x('xdotool', 'key', '--delay', '40', ...names);
}
/** The window made the active one and the keyboard focus put in its editor. */
async function focusEditor(app, window) {
  await x('xdotool', 'windowactivate', '--sync', window);
  await app.run(() => document.querySelector('.pa-editor .cm-content').focus());
}
async function type(window, text) {
  await x('xdotool', 'windowactivate', '--sync', window);
  await x('xdotool', 'type', '--delay', '40', '--', text);
}

/**
 * Runs `steps` in both editor modes, each in a note of its own titled by its file name (so that no save
 * renames it) that holds "first", with the keyboard in its editor after the `start` keys. `saved(body)`
 * waits until the note's file holds its title and that body.
 */
async function inBothModes(titles, start, steps) {
  const wm = await startWindowManager();
  const files = { simple: `${titles.simple}.md`, pro: `${titles.pro}.md` };
  const { home, vault } = homeWithVault({ [files.simple]: `# ${titles.simple}\n\nfirst`, [files.pro]: `# ${titles.pro}\n\nfirst` });
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    const window = await until('the main window is visible', async () => (await mainWindows())[0]);
    for (const mode of ['simple', 'pro']) {
      const file = join(vault, files[mode]);
      await openNoteInMode(app, files[mode], mode);
      await focusEditor(app, window);
      await keys(window, ...start);
      const saved = async (body) => {
        const want = `# ${titles[mode]}\n\n${body}`;
        const held = () => (existsSync(file) ? readFileSync(file, 'utf8') : null);
        try {
          await until(`the ${mode} note is saved`, () => held()?.trimEnd() === want, 10_000);
        } catch {
          throw new Error(`${mode} mode: the file holds ${JSON.stringify(held())}, not ${JSON.stringify(want)}`);
        }
      };
      await steps({ app, window, mode, saved });
    }
  } finally {
    await app.close();
    wm.kill();
  }
}

test('Enter after bold, Ctrl+Z, Tab and Ctrl+A pressed on the keyboard of the real window reach the saved file', async () => {
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({ 'Keys.md': '# Keys\n\nfirst' });
  const file = join(vault, 'Keys.md');
  const saved = () => readFileSync(file, 'utf8');
  const inFile = async (what, accept) => {
    try {
      await until(what, () => accept(saved()));
    } catch {
      throw new Error(`timed out waiting until ${what}; the file holds ${JSON.stringify(saved())}`);
    }
  };
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    await app.run(() => window.__pernokaDebug.controller.openNote('Keys.md'));
    await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content'), 10_000);
    const window = await until('the main window is visible', async () => (await mainWindows())[0]);
    await focusEditor(app, window);
    await keys(window, 'ctrl+End');

    // Enter right after a closing bold mark at the end of a line breaks the line.
    await keys(window, 'Return');
    await type(window, 'ends with **bold**');
    await keys(window, 'Return');
    await type(window, 'next line');
    await inFile('the bold line and the next are in the file', (text) => /first\nends with \*\*bold\*\*\nnext line\n?$/.test(text));

    // Ctrl+Z takes the last typing back, in the file too.
    await sleep(700);
    await keys(window, 'ctrl+z');
    await inFile('the undone words leave the file', (text) => !text.includes('next line'));

    // Tab in a list indents the item and keeps the keyboard in the editor.
    await keys(window, 'ctrl+End', 'Return');
    await type(window, '- one');
    await keys(window, 'Return');
    await type(window, 'two');
    await keys(window, 'Tab');
    await type(window, '!');
    await inFile('the indented item is in the file', (text) => text.includes('- one\n  - two!'));
    assert(await app.run(() => document.activeElement?.closest('.cm-editor') !== null), 'Tab moved the focus out of the editor');

    // Ctrl+A takes the whole text; what is typed replaces all of it.
    await keys(window, 'ctrl+a');
    await type(window, 'all new');
    await inFile('the replaced text is the whole body', (text) => /^# Keys\n\nall new\n?$/.test(text));
  } finally {
    await app.close();
    wm.kill();
  }
});

test('in both editor modes Ctrl+B as a switch, Backspace by marks, Backspace leaving a list and focus mode reach the saved file', () =>
  inBothModes({ simple: 'Простой', pro: 'Профи' }, ['ctrl+End'], async ({ app, window, mode, saved }) => {
    // Ctrl+B, a word, Ctrl+B ends the bold: the words after it are plain, no stray marks behind them.
    await keys(window, 'Return');
    await type(window, 'word ');
    await keys(window, 'ctrl+b');
    await type(window, 'bold');
    await keys(window, 'ctrl+b');
    await type(window, ' plain');
    // Backspace from the line end: in simple mode the hidden marks are passed over and the emptied
    // bold goes with them; in pro mode the marks show and go as characters.
    await keys(window, 'Return');
    await type(window, 'gone **bold** end');
    await keys(window, ...Array(8).fill('BackSpace'));
    await type(window, 'kept');
    // Backspace on the empty task after Enter leaves the list: the next words are a paragraph.
    await keys(window, 'Return');
    await type(window, '- [ ] three');
    await keys(window, 'Return', 'BackSpace');
    await type(window, 'after');
    // Focus mode keeps the keyboard in the text, on the way in and out.
    await keys(window, 'Return', 'Return');
    await type(window, 'focus');
    await keys(window, 'ctrl+shift+f');
    await type(window, ' on');
    await sleep(400);
    await keys(window, 'Escape');
    await type(window, ' off');

    const gone = mode === 'simple' ? 'gone kept' : 'gone **bokept';
    await saved(`first\nword **bold** plain\n${gone}\n\n- [ ] three\n\nafter\n\nfocus on off`);
    assert(!(await app.run(() => window.__pernokaDebug.controller.getState().focusMode)), `${mode} mode: focus mode is still on`);
  }));

test('in both editor modes Enter ends a callout on its empty line and an empty bold pair left by Enter leaves no marks in the saved file', () =>
  inBothModes({ simple: 'Цитата', pro: 'Выноска' }, ['ctrl+End', 'Return', 'Return'], async ({ window, saved }) => {
    // A callout: Enter on its empty "> " line ends it, and the next words are a paragraph.
    await type(window, '> [!tip] Clean');
    await keys(window, 'Return');
    await type(window, 'body text');
    await keys(window, 'Return', 'Return');
    await type(window, 'Out');
    // Ctrl+B with nothing typed, then Enter: the empty pair goes; a bold word on the next line stays whole.
    await keys(window, 'Return');
    await type(window, 'x ');
    await keys(window, 'ctrl+b', 'Return');
    await type(window, 'next ');
    await keys(window, 'ctrl+b');
    await type(window, 'pending');
    await keys(window, 'ctrl+b');

    await saved('first\n\n> [!tip] Clean\n> body text\n\nOut\nx \nnext **pending**');
  }));

test('a new note made with Ctrl+N beside an untitled note has an empty title field, and the title typed there names the file', async () => {
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({ 'Без названия.md': 'старая заметка', 'План.md': '# План\n\nпункты' });
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    await app.run(() => window.__pernokaDebug.controller.openNote('План.md'));
    await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content .cm-line'), 10_000);
    const window = await until('the main window is visible', async () => (await mainWindows())[0]);
    await focusEditor(app, window);
    await keys(window, 'ctrl+n');
    await until('the new note is open with its title field focused', () =>
      app.run(() => globalThis.__pernokaDebug.controller.getState().route.id === 'Без названия 2.md' && document.activeElement?.classList.contains('pa-editor__title')),
    );
    const field = await app.run(() => {
      const input = document.querySelector('.pa-editor__title');
      return { value: input.value, shown: input.matches(':placeholder-shown') };
    });
    assert(field.value === '' && field.shown, `the new note's title field: ${JSON.stringify(field)}`);
    await type(window, 'CtrlN two');
    await keys(window, 'Return');
    await type(window, 'first words');
    const file = join(vault, 'CtrlN two.md');
    const want = '# CtrlN two\n\nfirst words';
    try {
      await until('the new note is saved under its title', () => existsSync(file) && readFileSync(file, 'utf8').trimEnd() === want, 10_000);
    } catch {
      throw new Error(`the vault holds ${JSON.stringify(readdirSync(vault))}; ${existsSync(file) ? JSON.stringify(readFileSync(file, 'utf8')) : 'no CtrlN two.md'}`);
    }
    assert(!existsSync(join(vault, 'Без названия 2.md')), 'the free name was written as well');
    assertEqual(readFileSync(join(vault, 'Без названия.md'), 'utf8'), 'старая заметка', 'the untitled note changed');
  } finally {
    await app.close();
    wm.kill();
  }
});
