// The test display seen from outside the app: X tools (xdotool, xprop), a window manager, waits.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';
import { sleep } from './app.mjs';

const run = promisify(execFile);
export const x = async (tool, ...args) => (await run(tool, args)).stdout.trim();

export async function until(what, check, timeoutMs = 8_000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await sleep(50);
  }
  throw new Error(`timed out waiting until ${what}`);
}

/** A window manager on the test's display, so that windows get frames and placement. */
export async function startWindowManager() {
  const wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
  const end = Date.now() + 10_000;
  while (Date.now() < end) {
    const root = await x('xprop', '-root', '_NET_SUPPORTING_WM_CHECK').catch(() => '');
    if (/window id # 0x/.test(root)) return wm;
    await sleep(100);
  }
  wm.kill();
  throw new Error('the window manager did not start');
}

/** The ids of the visible windows titled with the product's name. */
export async function mainWindows() {
  return (await x('xdotool', 'search', '--onlyvisible', '--name', '^ПЕРНОКА$').catch(() => '')).split('\n').filter(Boolean);
}

export async function geometry(id) {
  const out = await x('xdotool', 'getwindowgeometry', '--shell', id);
  const get = (key) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(out)[1]);
  return { x: get('X'), y: get('Y'), width: get('WIDTH'), height: get('HEIGHT') };
}
