// Typing right up to the close, in the real window: 30 letters typed on the X keyboard (xdotool, 60 ms a
// key) at the end of a 5,000-line note, and the page's close control clicked with the mouse at once. The
// web view hands the page a key at a time while the click goes ahead of the keys still waiting, so the
// close's flush must wait for them: all 30 letters are in the file once the program has ended, in both
// editor modes.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { App, homeWithVault } from './lib/app.mjs';
import { assert, test } from './lib/harness.mjs';
import { geometry, mainWindows, openNoteInMode, startWindowManager, until, x } from './lib/x11.mjs';

const LETTERS = 'abcdefghijklmnopqrstuvwxyzabcd';
const body = Array.from({ length: 5000 }, (_, i) => `Строка ${i + 1}: немного текста, чтобы заметка была длинной.`).join('\n');

test('30 letters typed at the end of a 5,000-line note and the close clicked at once all reach the file, in both editor modes', async () => {
  assert(LETTERS.length === 30, 'thirty letters');
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({ 'Длинная.md': `# Длинная\n\n${body}` });
  const file = join(vault, 'Длинная.md');
  let typed = '';
  try {
    for (const mode of ['simple', 'pro']) {
      const app = await App.launch({ home });
      let closed = false;
      try {
        await app.waitForVault();
        await openNoteInMode(app, 'Длинная.md', mode);
        const id = await until('the main window is visible', async () => (await mainWindows())[0], 10_000);
        await x('xdotool', 'windowactivate', '--sync', id);
        await app.run(() => document.querySelector('.pa-editor .cm-content').focus());
        await x('xdotool', 'key', 'ctrl+End');
        // The caret on the last line, drawn at the end of the text.
        await until('the caret is at the end', () =>
          app.run(() => {
            const node = getSelection()?.focusNode;
            const line = (node?.nodeType === 3 ? node.parentElement : node)?.closest?.('.cm-line');
            return !!line && line.textContent.startsWith('Строка 5000');
          }),
        );
        const close = await app.run(() => {
          const r = document.querySelector('.pa-titlebar__button--close').getBoundingClientRect();
          return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
        });
        const g = await geometry(id);
        await x('xdotool', 'mousemove', String(Math.round(g.x + close.x)), String(Math.round(g.y + close.y)));

        // The letters at a typist's pace, then the close at once.
        await x('xdotool', 'type', '--delay', '60', '--', LETTERS);
        await x('xdotool', 'click', '1');
        typed += LETTERS;
        await until('the window is gone', async () => (await mainWindows()).length === 0, 15_000);
        closed = true;
      } finally {
        if (closed) {
          await app.session.delete().catch(() => undefined);
          await app.driver.stop();
        } else {
          await app.close({ keepHome: true });
        }
      }
      const saved = existsSync(file) ? readFileSync(file, 'utf8').trimEnd() : null;
      const want = `# Длинная\n\n${body}${typed}`;
      if (saved !== want) {
        const tail = saved === null ? 'no file' : JSON.stringify(saved.slice(-80));
        throw new Error(`${mode} mode: the file does not end with the ${typed.length} letters typed; it ends with ${tail}`);
      }
    }
  } finally {
    home.remove();
    wm.kill();
  }
});
