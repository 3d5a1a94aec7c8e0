// The main window as a user meets it again: closed and started three times, it comes back where it
// was, with and without a window manager.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { App, freshHome } from './lib/app.mjs';
import { assertEqual, test } from './lib/harness.mjs';
import { geometry, mainWindows, startWindowManager, until } from './lib/x11.mjs';

// One start: where the window shows, then a close as the title bar's button does it (the state is
// saved and the program ends); answers the window's place and the saved one.
async function startAndClose(home) {
  const app = await App.launch({ home });
  let shown;
  try {
    const id = (await until('the window shows', async () => (await mainWindows())[0]))
    await until('the window is placed', async () => (await geometry(id)).width > 0);
    shown = await geometry(id);
    // The close goes out after the script's answer: a program that ends before the driver has its
    // answer leaves the driver waiting for good.
    await app.run(() => {
      setTimeout(() => {
        fetch('ipc://localhost/plugin:window|close', {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify({ label: 'main' }),
        });
      }, 200);
      return true;
    });
    await until('the window is gone', async () => (await mainWindows()).length === 0, 10_000);
  } finally {
    await app.session.delete().catch(() => undefined);
    await app.driver.stop();
  }
  const file = join(home.env.XDG_CONFIG_HOME, 'ru.tovlo.pernoka', '.window-state.json');
  const saved = JSON.parse(readFileSync(file, 'utf8')).main;
  return { shown: { x: shown.x, y: shown.y }, saved: { x: saved.x, y: saved.y } };
}

test('the window comes back where it was at every start', async () => {
  for (const withManager of [false, true]) {
    const wm = withManager ? await startWindowManager() : null;
    const home = freshHome();
    try {
      const config = join(home.env.XDG_CONFIG_HOME, 'ru.tovlo.pernoka');
      mkdirSync(config, { recursive: true });
      writeFileSync(join(config, '.window-state.json'), JSON.stringify({ main: { x: 155, y: 79, width: 900, height: 640 } }));
      const starts = [];
      for (let i = 0; i < 3; i++) starts.push(await startAndClose(home));
      const where = withManager ? 'under a window manager' : 'without a window manager';
      for (const [i, start] of starts.entries()) {
        assertEqual(start.shown, starts[0].shown, `${where}: start ${i + 1} shows the window where the first did`);
        assertEqual(start.saved, { x: 155, y: 79 }, `${where}: start ${i + 1} saves the place it was given`);
      }
    } finally {
      home.remove();
      wm?.kill();
    }
  }
});
