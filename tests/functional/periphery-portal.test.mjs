// The global hotkey on a display that is not X11 (GTK's Broadway backend), through a stand-in
// desktop portal (periphery-portal.py) on this test's own session bus: binding, presses,
// release, a refusal, and a desktop without the portal.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { sleep, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';
import { finish, jsonLines, launch, recordEvents, seen, visibility, waitForEvent } from './periphery-helpers.mjs';

const portalTool = join(dirname(fileURLToPath(import.meta.url)), 'periphery-portal.py');

async function waitUntil(pred, what, timeoutMs = 10_000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const value = pred();
    if (value) return value;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// A Broadway display of its own, with its own runtime folder for the socket.
async function startBroadway() {
  const runtime = mkdtempSync(join(tmpdir(), 'pernoka-broadway-'));
  const display = 40 + (process.pid % 40);
  const proc = spawn('broadwayd', [`:${display}`], {
    env: { ...process.env, XDG_RUNTIME_DIR: runtime },
    stdio: 'ignore',
  });
  // Its socket is an abstract one: it is there once /proc/net/unix lists it.
  const socket = `@${join(runtime, `broadway${display + 1}.socket`)}`;
  const stop = async () => {
    if (proc.exitCode === null) {
      const exited = new Promise((resolve) => proc.on('exit', resolve));
      proc.kill('SIGTERM');
      await exited;
    }
    removeDir(runtime);
  };
  try {
    await waitUntil(() => readFileSync('/proc/net/unix', 'utf8').includes(socket), 'the Broadway display');
  } catch (err) {
    await stop();
    throw err;
  }
  return {
    env: { GDK_BACKEND: 'broadway', BROADWAY_DISPLAY: `:${display}`, XDG_RUNTIME_DIR: runtime },
    stop,
  };
}

async function startPortal(mode) {
  const proc = spawn('/usr/bin/python3', [portalTool, mode], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = jsonLines(proc.stdout);
  const waitLine = (pred, what) => waitUntil(() => lines.find(pred), `${what}; lines ${JSON.stringify(lines)}`);
  await waitLine((l) => l.portal || l.lost, 'the stand-in portal');
  assert(!lines.some((l) => l.lost), 'the stand-in portal owns its name');
  return {
    lines,
    waitLine,
    press: () => proc.stdin.write('press\n'),
    stop: async () => {
      if (proc.exitCode === null) {
        const exited = new Promise((resolve) => proc.on('exit', resolve));
        proc.kill('SIGTERM');
        await exited;
      }
    },
  };
}

const hotkeyEvents = async (app) => (await seen(app)).filter(([n]) => n === 'pernoka://global-hotkey');

test('with the portal a hotkey is bound as CTRL+ALT+n, a press brings the window forward, and unregistering closes the session', async () => {
  const broadway = await startBroadway();
  const portal = await startPortal('allow');
  try {
    const app = await launch({ args: ['--tray'], env: broadway.env });
    try {
      await recordEvents(app);
      // The page registers its default at boot; registering again replaces that session.
      const boot = await portal.waitLine((l) => l.bind, "the page's own registration");
      assertEqual(await app.invoke('hotkey_register', { accelerator: 'Ctrl+Alt+N' }), { value: null });
      const bind = (await portal.waitLine((l) => l.bind && l !== boot, 'the second bind')).bind;
      await portal.waitLine((l) => l.close === boot.bind[0], 'the first session closed');
      assertEqual(bind[1].length, 1, 'one shortcut per session');
      assertEqual(bind[1][0][1].preferred_trigger, 'CTRL+ALT+n');
      assertEqual(bind[1][0][1].description.length > 0, true, 'a description');
      const session = bind[0];
      assertEqual(await visibility(app), 'hidden');

      portal.press();
      await waitForEvent(app, 'pernoka://global-hotkey');
      await sleep(300);
      assertEqual(await hotkeyEvents(app), [['pernoka://global-hotkey', 'Ctrl+Alt+N']], 'one press, one event');
      assertEqual(await visibility(app), 'visible');

      assertEqual(await app.invoke('hotkey_unregister', { accelerator: 'Ctrl+Alt+N' }), { value: null });
      await portal.waitLine((l) => l.close === session, 'the session closed');
      portal.press();
      await portal.waitLine((l) => l.pressed && l !== portal.lines.find((m) => m.pressed), 'the second press');
      await sleep(500);
      assertEqual((await hotkeyEvents(app)).length, 1, 'no event once released');
    } finally {
      await finish(app);
    }
  } finally {
    await portal.stop();
    await broadway.stop();
  }
});

test('when the desktop refuses the binding, registering fails with the refusal', async () => {
  const broadway = await startBroadway();
  const portal = await startPortal('refuse');
  try {
    const app = await launch({ env: broadway.env });
    try {
      const answer = await app.invoke('hotkey_register', { accelerator: 'Ctrl+Shift+F5' });
      assertEqual(answer.error, 'не удалось занять сочетание Ctrl+Shift+F5: пользователь не разрешил сочетание');
      const bind = portal.lines.find((l) => l.bind && l.bind[1][0][1].preferred_trigger === 'CTRL+SHIFT+F5')?.bind;
      assert(bind, `asked to bind CTRL+SHIFT+F5: ${JSON.stringify(portal.lines)}`);
      await portal.waitLine((l) => l.close === bind[0], 'the refused session closed');
    } finally {
      await finish(app);
    }
  } finally {
    await portal.stop();
    await broadway.stop();
  }
});

// Last: without the stand-in the bus may start the system's own portal, which keeps the name.
test('without a global-shortcuts portal, registering fails as nothing can grab keys', async () => {
  const broadway = await startBroadway();
  try {
    const app = await launch({ env: broadway.env });
    try {
      const answer = await app.invoke('hotkey_register', { accelerator: 'Ctrl+Alt+N' });
      assertEqual(
        answer.error,
        'не удалось занять сочетание Ctrl+Alt+N: на этом рабочем столе программы не могут занимать глобальные сочетания',
      );
    } finally {
      await finish(app);
    }
  } finally {
    await broadway.stop();
  }
});
