// The tray icon with a stand-in StatusNotifierWatcher and host on this test's session bus: the
// item appears with its tooltip, icon and menu; Activate and the menu's items work; closing
// hides into the tray; quit lets the page flush and exits 0.
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import {
  finish,
  installSlowFlush,
  launch,
  recordEvents,
  requestClose,
  seen,
  sni,
  startWatcher,
  visibility,
  waitForEvent,
} from './periphery-helpers.mjs';

const ru = {
  quickNote: 'Быстрая заметка',
  open: 'Открыть ПЕРНОКА',
  autostart: 'Запускать при входе в систему',
  quit: 'Выйти',
  tooltip: 'ПЕРНОКА',
};

const entryId = (menu, label) => menu.find((e) => e.label === label).id;

// The page sets up its own tray 200 ms after it renders; the tests drive the tray after that.
async function launchAfterPageTray(options) {
  const app = await launch(options);
  await app.waitFor(() => document.getElementById('root')?.childElementCount > 0);
  await sleep(1000);
  return app;
}

async function waitVisibility(app, state) {
  for (let i = 0; i < 50; i++) {
    if ((await visibility(app)) === state) return;
    await sleep(100);
  }
  throw new Error(`window not ${state}`);
}

test('with a tray host the item appears, Activate shows the window, the menu works and quit flushes and exits 0', async () => {
  const watcher = await startWatcher();
  const app = await launchAfterPageTray({ args: ['--tray'] });
  try {
    await recordEvents(app);
    assertEqual(await app.invoke('tray_init', { labels: { ...ru, locale: 'ru' } }), { value: null });
    const item = await watcher.registered();

    const props = await sni('props', item);
    assertEqual(props.Id, 'pernoka');
    assertEqual(props.ToolTip.title, 'ПЕРНОКА');
    assertEqual(props.ItemIsMenu, false, 'a left click is no menu click');
    assertEqual(
      props.IconPixmap.map((p) => [p.width, p.height, p.bytes]),
      [[16, 16, 1024]],
      'the 16 × 16 icon',
    );

    // A second tray_init (the array form) replaces the texts: still one item.
    const en = ['Quick note', 'Open PERNOKA', 'Launch at sign-in', 'Quit', 'PERNOKA'];
    assertEqual(await app.invoke('tray_init', { labels: en }), { value: null });
    let menu = await sni('menu', item);
    assertEqual(
      menu.map((e) => (e.type === 'separator' ? '-' : e.label)),
      ['Quick note', 'Open PERNOKA', '-', 'Launch at sign-in', '-', 'Quit'],
    );
    assertEqual((await sni('props', item)).ToolTip.title, 'PERNOKA');
    const bad = await app.invoke('tray_init', { labels: en.slice(0, 4) });
    assert(/invalid length 4, expected struct TrayLabels with 5 elements/.test(bad.error ?? ''), bad.error);
    assertEqual(await app.invoke('tray_init', { labels: ru }), { value: null });
    menu = await sni('menu', item);
    assertEqual(menu[3].toggle, 'checkmark');
    assertEqual(menu[3].state, 0, 'launch at login starts off');

    // Activate (a left click) shows the hidden window.
    assertEqual(await visibility(app), 'hidden');
    await sni('activate', item);
    await waitVisibility(app, 'visible');

    // Quick note: the event, no payload.
    await sni('click', item, entryId(menu, ru.quickNote));
    assertEqual(await waitForEvent(app, 'pernoka://quick-note'), [['pernoka://quick-note', null]]);

    // Launch at login: the entry appears, the mark follows; choosing it again removes it.
    const entry = join(app.home.env.XDG_CONFIG_HOME, 'autostart', 'ru.tovlo.pernoka.desktop');
    await sni('click', item, entryId(menu, ru.autostart));
    await sleep(300);
    assert(existsSync(entry), 'autostart entry written');
    assert(/^Exec=.* --tray$/m.test(readFileSync(entry, 'utf8')), 'started with --tray');
    assertEqual((await sni('menu', item))[3].state, 1, 'checked');
    await sni('click', item, entryId(menu, ru.autostart));
    await sleep(300);
    assert(!existsSync(entry), 'autostart entry removed');
    assertEqual((await sni('menu', item))[3].state, 0, 'unchecked');

    // With launch at login on and the icon hosted, closing hides into the tray; "open" shows it.
    await sni('click', item, entryId(menu, ru.autostart));
    await sleep(300);
    await requestClose(app);
    await waitVisibility(app, 'hidden');
    assertEqual(await app.exitCode(500), null, 'still running in the tray');
    await sni('click', item, entryId(menu, ru.open));
    await waitVisibility(app, 'visible');

    // Quit: the page flushes (a slow save) before the process ends with 0.
    await installSlowFlush(app, 400, 'flushedOnQuit');
    const before = (await seen(app)).length;
    await sni('click', item, entryId(menu, ru.quit));
    assertEqual(await app.exitCode(), 0, 'quit ends the process with 0');
    const prefs = JSON.parse(readFileSync(join(app.home.env.XDG_DATA_HOME, 'ru.tovlo.pernoka', 'prefs.json'), 'utf8'));
    assertEqual(prefs.flushedOnQuit, true, 'the page flushed first');
    const state = JSON.parse(readFileSync(join(app.home.env.XDG_CONFIG_HOME, 'ru.tovlo.pernoka', '.window-state.json'), 'utf8'));
    assert(state.main, `window state saved: ${JSON.stringify(state)}`);
    assert(before > 0);
  } finally {
    await finish(app);
    await watcher.stop();
  }
});

test('a page whose flush does not finish in time still quits after the 25 s bound', async () => {
  const watcher = await startWatcher();
  const app = await launchAfterPageTray();
  try {
    assertEqual(await app.invoke('tray_init', { labels: ru }), { value: null });
    const item = await watcher.registered();
    const menu = await sni('menu', item);
    await app.run(() => {
      window.__pernokaFlush = () => new Promise((r) => setTimeout(r, 60_000));
      return true;
    });
    const started = Date.now();
    await sni('click', item, entryId(menu, ru.quit));
    assertEqual(await app.exitCode(35_000), 0);
    const took = Date.now() - started;
    assert(took >= 25_000, `waited the whole bound for the page first (${took} ms)`);
  } finally {
    await finish(app);
    await watcher.stop();
  }
});
