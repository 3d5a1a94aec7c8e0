// The real app under a window manager: the page's own title bar minimises, maximises, restores and
// closes the real window, a drag on the bar moves it, and a minimised window hides the page (which
// saves the open note). Pointer input is real X input (xdotool), so it takes the road a user's does.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, homeWithVault, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { geometry, mainWindows, startWindowManager, until, x } from './lib/x11.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

/** The app's main window: the one visible window titled with the product's name. */
const mainWindow = () => until('a main window is visible', async () => (await mainWindows())[0], 10_000);

const wmState = async (id) => x('xprop', '-id', id, '_NET_WM_STATE', 'WM_STATE').catch(() => '');

/** The centre of a title bar button on the screen. */
async function buttonAt(app, id, label) {
  const box = await app.run((name) => {
    const r = document.querySelector(`.pa-titlebar [aria-label="${name}"]`)?.getBoundingClientRect();
    return r ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
  }, label);
  assert(box, `no title bar button "${label}"`);
  const g = await geometry(id);
  return { x: Math.round(g.x + box.x), y: Math.round(g.y + box.y) };
}

async function click(point) {
  await x('xdotool', 'mousemove', String(point.x), String(point.y));
  await sleep(150);
  await x('xdotool', 'click', '1');
}

test('the title bar minimises, maximises, restores and closes the real window, and dragging it moves the window', async () => {
  const wm = await startWindowManager();
  const { home } = homeWithVault({ 'План.md': '# План\n\nкупить хлеб\n' });
  const app = await App.launch({ home });
  let closed = false;
  try {
    await app.waitFor(() => !!document.querySelector('.pa-titlebar') && !window.__pernokaDebug?.controller.getState().booting, 20_000);
    const id = await mainWindow();
    await x('xdotool', 'windowactivate', '--sync', id).catch(() => undefined);
    await sleep(300);
    // The web view's first snapshot can lag a frame behind: let it settle.
    await sleep(1000);
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'shell-window.png'), await app.session.screenshot());

    // A press on the bar's free space and a drag: once the host has taken the move over, the window
    // follows the pointer step for step.
    const before = await geometry(id);
    const pointer = { x: before.x + 200, y: before.y + 20 };
    const moveTo = async (p) => {
      await x('xdotool', 'mousemove', String(p.x), String(p.y));
      await sleep(40);
    };
    await moveTo(pointer);
    await sleep(200);
    await x('xdotool', 'mousedown', '1');
    const started = Date.now();
    let following = null;
    while (following === null && Date.now() - started < 5_000) {
      pointer.x -= 2;
      await moveTo(pointer);
      const g = await geometry(id);
      if (g.x !== before.x || g.y !== before.y) following = g;
    }
    assert(following, 'the window never followed the pointer');
    for (let step = 1; step <= 10; step++) await moveTo({ x: pointer.x - 12 * step, y: pointer.y + 8 * step });
    await sleep(200);
    await x('xdotool', 'mouseup', '1');
    const moved = await until('the window moved', async () => {
      const g = await geometry(id);
      return g.x <= following.x - 100 ? g : null;
    });
    assert(
      Math.abs(moved.x - (following.x - 120)) <= 6 && Math.abs(moved.y - (following.y + 80)) <= 6,
      `the pointer went 120 px left and 80 px down; the window from ${JSON.stringify(following)} to ${JSON.stringify(moved)}`,
    );
    await sleep(300);
    assertEqual(await geometry(id), moved, 'the window stays where it was let go');

    // Maximise and restore with the middle button; its name follows the window's state.
    await click(await buttonAt(app, id, 'Развернуть'));
    await until('the window is maximised', async () => /_NET_WM_STATE_MAXIMIZED_HORZ/.test(await wmState(id)));
    await app.waitFor(() => !!document.querySelector('.pa-titlebar [aria-label="Вернуть прежний размер"]'));
    const maximised = await geometry(id);
    assert(maximised.width > before.width, `maximised width ${maximised.width}`);
    await click(await buttonAt(app, id, 'Вернуть прежний размер'));
    await until('the window is restored', async () => !/_NET_WM_STATE_MAXIMIZED/.test(await wmState(id)));
    await app.waitFor(() => !!document.querySelector('.pa-titlebar [aria-label="Развернуть"]'));

    // A double click on the bar maximises too.
    const bar = await geometry(id);
    await x('xdotool', 'mousemove', String(bar.x + 300), String(bar.y + 20));
    await sleep(150);
    await x('xdotool', 'click', '--repeat', '2', '--delay', '80', '1');
    await until('a double click maximised the window', async () => /_NET_WM_STATE_MAXIMIZED_HORZ/.test(await wmState(id)));
    await click(await buttonAt(app, id, 'Вернуть прежний размер'));
    await until('the window is restored again', async () => !/_NET_WM_STATE_MAXIMIZED/.test(await wmState(id)));

    // Minimise: the window is iconic and the page is told it is hidden, so its open note is saved.
    await app.run(() => {
      window.__visibility = [];
      document.addEventListener('visibilitychange', () => window.__visibility.push(document.visibilityState));
    });
    await click(await buttonAt(app, id, 'Свернуть'));
    await until('the window is minimised', async () => /Iconic|_NET_WM_STATE_HIDDEN/.test(await wmState(id)));
    await until('the page is hidden', async () => (await app.run(() => document.visibilityState)) === 'hidden');
    await x('xdotool', 'windowactivate', '--sync', id).catch(() => undefined);
    await until('the page is shown again', async () => (await app.run(() => document.visibilityState)) === 'visible');
    assertEqual((await app.run(() => window.__visibility)).slice(0, 2), ['hidden', 'visible'], 'visibility changes');

    // Close: the window goes (launch at login is off, so the program ends).
    await click(await buttonAt(app, id, 'Закрыть окно'));
    await until('the window is gone', async () => {
      const ids = await x('xdotool', 'search', '--onlyvisible', '--name', '^ПЕРНОКА$').catch(() => '');
      return ids === '';
    });
    closed = true;
  } finally {
    if (closed) {
      await app.session.delete().catch(() => undefined);
      await app.driver.stop();
      home.remove();
    } else {
      await app.close();
    }
    wm.kill();
  }
});
