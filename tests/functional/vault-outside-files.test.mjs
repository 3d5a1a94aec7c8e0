// Notes written into the vault folder by another program while the real app runs: they are listed once
// the window comes back from another window (openbox moves the focus as a desktop does), and the
// "Перестроить индекс" button of the storage settings, clicked on the X pointer, lists those written
// while the window kept the focus, with the new text of a note changed on disk.
import { spawn } from 'node:child_process';
import { writeFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assertEqual, test } from './lib/harness.mjs';
import { startWindowManager, until, x } from './lib/x11.mjs';

/** How many notes the list holds, and the snippet of one of them. */
const listed = (app, path) =>
  app.run((path) => {
    const notes = window.__pernokaDebug.controller.getState().notes;
    return { count: notes.length, snippet: notes.find((note) => note.path === path)?.snippet ?? null };
  }, path);

function writeNotes(vault, folder, count) {
  mkdirSync(join(vault, folder), { recursive: true });
  for (let i = 0; i < count; i++) writeFileSync(join(vault, folder, `заметка ${i}.md`), `# Заметка ${i}\n\nтекст ${i}\n`);
}

async function waitListed(app, what, accept) {
  let last;
  try {
    return await until(what, async () => accept((last = await listed(app, 'Старая.md'))) && last, 15_000);
  } catch {
    throw new Error(`timed out waiting until ${what}; the list holds ${JSON.stringify(last)}`);
  }
}

test('notes written on disk while the app runs are listed on coming back to the window and after the rebuild button', async () => {
  const wm = await startWindowManager();
  const { home, vault } = homeWithVault({ 'Старая.md': '# Старая\n\nпрежний текст\n' });
  const app = await App.launch({ home });
  let other = null;
  try {
    await app.waitForVault();
    await waitListed(app, 'the one note is listed', (seen) => seen.count === 1);
    const main = (await until('the main window is visible', () => x('xdotool', 'search', '--onlyvisible', '--name', '^ПЕРНОКА$').catch(() => ''))).split('\n')[0];
    await x('xdotool', 'windowactivate', '--sync', main);

    // Another window takes the focus; 120 notes come meanwhile; the app's window gets it back.
    other = spawn('xmessage', ['-name', 'other', '-geometry', '300x100+20+20', 'другое окно'], { stdio: 'ignore' });
    const otherWindow = (await until('the other window is visible', () => x('xdotool', 'search', '--onlyvisible', '--name', '^other$').catch(() => ''))).split('\n')[0];
    await x('xdotool', 'windowactivate', '--sync', otherWindow);
    await sleep(300);
    writeNotes(vault, 'Извне', 120);
    await x('xdotool', 'windowactivate', '--sync', main);
    await waitListed(app, 'the 120 notes are listed after the window came back', (seen) => seen.count === 121);

    // With the focus kept: 30 more notes and a changed note, then the rebuild button on the storage page.
    writeNotes(vault, 'Ещё', 30);
    writeFileSync(join(vault, 'Старая.md'), '# Старая\n\nновый текст с диска\n');
    await app.run(() => window.__pernokaDebug.controller.openSettings('storage'));
    const box = await app.waitFor(() => {
      const button = [...document.querySelectorAll('button')].find((el) => el.textContent.includes('Перестроить индекс'));
      if (!button) return null;
      button.scrollIntoView({ block: 'center' });
      const r = button.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const origin = await x('xdotool', 'getwindowgeometry', '--shell', main);
    const at = (key) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(origin)[1]);
    await x('xdotool', 'mousemove', '--sync', String(Math.round(at('X') + box.x)), String(Math.round(at('Y') + box.y)));
    await x('xdotool', 'click', '1');
    const seen = await waitListed(app, 'the rebuild lists every note with the new text', (now) => now.count === 151 && now.snippet === 'новый текст с диска');
    assertEqual(seen.count, 151, 'notes listed');
  } finally {
    other?.kill();
    await app.close();
    wm.kill();
  }
});
