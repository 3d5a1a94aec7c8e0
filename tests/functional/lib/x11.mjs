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

/** Opens the note in the editor and sets the screen's mode switch (its button is pressed for 'pro') to `mode`. */
export async function openNoteInMode(app, path, mode) {
  await app.run((file) => window.__pernokaDebug.controller.openNote(file), path);
  await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content .cm-line'), 20_000);
  const pro = () => app.run(() => document.querySelector('.pa-modeswitch__btn')?.getAttribute('aria-pressed') === 'true');
  if ((await pro()) !== (mode === 'pro')) await app.run(() => document.querySelector('.pa-modeswitch__btn').click());
  await until(`the editor is in ${mode} mode`, async () => (await pro()) === (mode === 'pro'));
}
