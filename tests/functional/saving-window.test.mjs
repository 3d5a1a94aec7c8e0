// Saving in the real window never writes over another note or a change on disk, checked in the .md
// files: two new notes made one after the other with Ctrl+N each keep their own file; a folder
// renamed while a note that links into it is open rewrites the link, and a word typed afterwards
// keeps it; a line another program appends to the open note's file stays when a word is typed
// elsewhere in the note. Keys go to the X keyboard with xdotool; the window manager (openbox) gives
// the window the keyboard focus as a desktop does.
import { appendFileSync, existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, test } from './lib/harness.mjs';
import { startWindowManager, until, x } from './lib/x11.mjs';

async function mainWindow() {
  const found = await until('the main window is visible', async () => (await x('xdotool', 'search', '--onlyvisible', '--name', '^ПЕРНОКА$').catch(() => '')));
  return found.split('\n')[0];
}
/** Makes the window the active one; a window manager still starting up is given a moment. */
async function activate(window) {
  for (let attempt = 1; ; attempt++) {
    try {
      await x('xdotool', 'windowactivate', '--sync', window);
      return;
    } catch (error) {
      if (attempt >= 10) throw error;
      await sleep(300);
    }
  }
}
async function keys(window, ...names) {
  await activate(window);
  await x('xdotool', 'key', '--delay', '40', ...names);
}
/** Text typed on the X keyboard (Latin letters: xdotool maps other letters to spare keys, which can drop them). */
async function type(window, text) {
  await activate(window);
  await x('xdotool', 'type', '--delay', '40', '--', text);
}

/** Waits until the file's text passes the check; a time-out names what the file holds. */
async function inFile(file, what, accept, timeoutMs = 15_000) {
  const text = () => (existsSync(file) ? readFileSync(file, 'utf8') : null);
  try {
    await until(what, () => accept(text()), timeoutMs);
  } catch {
    throw new Error(`timed out waiting until ${what}; the file holds ${JSON.stringify(text())}`);
  }
  return text();
}

async function openInEditor(app, window, path) {
  await app.waitForVault();
  await app.run((p) => window.__pernokaDebug.controller.openNote(p), path);
  await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content'), 10_000);
  await x('xdotool', 'windowactivate', '--sync', window);
  await app.run(() => document.querySelector('.pa-editor .cm-content').focus());
}

const notesIn = (vault) => readdirSync(vault).filter((name) => name.endsWith('.md')).sort();

test('two new notes made one after the other with Ctrl+N each keep their own file', async () => {
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({ 'Старая.md': '# Старая\n\nбыла до них' });
  const app = await App.launch({ home });
  try {
    await app.waitForVault();
    const window = await mainWindow();
    for (const [title, body] of [['First', 'text of the first'], ['Second', 'text of the second']]) {
      await keys(window, 'ctrl+n');
      await app.waitFor(() => document.activeElement?.classList.contains('pa-editor__title') === true, 10_000);
      await type(window, title);
      await keys(window, 'Return');
      await type(window, body);
      // The note's file takes its title (2 s after the save) before the next note is made.
      await inFile(join(vault, `${title}.md`), `${title}.md holds its text`, (text) => text?.includes(body) === true);
      await until('the free name is left', () => !existsSync(join(vault, 'Без названия.md')), 8_000);
    }
    await sleep(3_000);
    assert(JSON.stringify(notesIn(vault)) === JSON.stringify(['First.md', 'Second.md', 'Старая.md']), notesIn(vault).join(', '));
    assert(readFileSync(join(vault, 'First.md'), 'utf8').startsWith('# First\n\ntext of the first'), readFileSync(join(vault, 'First.md'), 'utf8'));
    assert(readFileSync(join(vault, 'Second.md'), 'utf8').startsWith('# Second\n\ntext of the second'), readFileSync(join(vault, 'Second.md'), 'utf8'));
  } finally {
    await app.close();
    wm.kill();
  }
});

test('a folder renamed while a note linking into it is open: the link is rewritten, and a word typed then keeps it', async () => {
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({
    'Alpha.md': '# Alpha\n\nСм. [[Журнал/Заметка о погоде]]\n\nконец',
    'Журнал/Заметка о погоде.md': '# Заметка о погоде\n\nдождь',
  });
  const file = join(vault, 'Alpha.md');
  const app = await App.launch({ home });
  try {
    const window = await mainWindow();
    await openInEditor(app, window, 'Alpha.md');
    await keys(window, 'ctrl+End');
    await app.run(() => window.__pernokaDebug.controller.renameFolder('Журнал', 'Дневник'));
    const rewritten = await inFile(file, 'the link in the open note is rewritten', (text) => text !== null && !text.includes('[[Журнал/'));
    await until('the editor shows the rewritten link', async () => !(await app.run(() => document.querySelector('.pa-editor .cm-content').textContent)).includes('Журнал/'));
    await type(window, ' word');
    const saved = await inFile(file, 'the typed word is in the file', (text) => text?.includes('конец word') === true);
    assert(saved === `${rewritten} word`, `the file holds ${JSON.stringify(saved)} after ${JSON.stringify(rewritten)}`);
    assert(!existsSync(join(vault, 'Журнал')), 'the old folder came back');
  } finally {
    await app.close();
    wm.kill();
  }
});

test('a line appended to the open note by another program stays when a word is typed', async () => {
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({ 'Beta.md': '# Beta\n\nпервая строка\n\nвторая строка\n' });
  const file = join(vault, 'Beta.md');
  const app = await App.launch({ home });
  try {
    const window = await mainWindow();
    await openInEditor(app, window, 'Beta.md');
    // The caret at the end of the body's first line.
    await keys(window, 'ctrl+Home', 'End');
    appendFileSync(file, 'строка извне\n');
    await type(window, ' and more');
    const saved = await inFile(file, 'the typed word is in the file', (text) => text?.includes('первая строка and more') === true);
    assert(saved === '# Beta\n\nпервая строка and more\n\nвторая строка\nстрока извне\n', JSON.stringify(saved));
    await until('the editor shows the appended line', async () => (await app.run(() => document.querySelector('.pa-editor .cm-content').textContent)).includes('строка извне'));
    // Typed on, the word goes on where the caret was.
    await type(window, '!');
    await inFile(file, 'the next key is in the file', (text) => text === '# Beta\n\nпервая строка and more!\n\nвторая строка\nстрока извне\n');
  } finally {
    await app.close();
    wm.kill();
  }
});
