// Shared pieces of the periphery's functional tests: a launch whose exit code can be read, a
// recorder of host events in the page, second launches, and the stand-in tray (periphery-sni.py).
import { execFile, spawn } from 'node:child_process';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, appBinary, freshHome, sleep } from './lib/app.mjs';
import { Driver } from './lib/webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const sniTool = join(here, 'periphery-sni.py');

// Launches the app under the driver through a wrapper that records its exit code; the app owns
// the single-instance name on this test's own session bus.
export async function launch({ args = [], env = {} } = {}) {
  const home = freshHome();
  const codeFile = join(home.dir, 'exit-code');
  const pidFile = join(home.dir, 'pid');
  const wrapper = join(home.dir, 'pernoka-wrapper.sh');
  writeFileSync(
    wrapper,
    `#!/bin/sh\n"${appBinary}" "$@" &\necho $! > "${pidFile}"\nwait $!\necho $? > "${codeFile}"\n`,
  );
  chmodSync(wrapper, 0o755);
  const driver = await Driver.start({ ...home.env, PERNOKA_SINGLE_INSTANCE: '1', ...env });
  try {
    const session = await driver.newSession(wrapper, ['--automation', '--console', ...args]);
    await session.setTimeouts(30_000);
    const app = new App(driver, session, home);
    app.pidFile = pidFile;
    await app.waitFor(() => document.readyState === 'complete' && !!document.getElementById('root'));
    app.exitCode = async (timeoutMs = 10_000) => {
      const end = Date.now() + timeoutMs;
      while (Date.now() < end) {
        if (existsSync(codeFile)) {
          const text = readFileSync(codeFile, 'utf8').trim();
          if (text !== '') return Number(text);
        }
        await sleep(100);
      }
      return null;
    };
    return app;
  } catch (err) {
    await driver.stop();
    home.remove();
    throw new Error(`${err.message}\n${driver.output}`);
  }
}

// Records every host event the page receives, from now on, in window.__seen.
export function recordEvents(app) {
  return app.run(() => {
    if (window.__seen) return true;
    window.__seen = [];
    const bridge = window.__pernokaBridge;
    const deliver = bridge.deliver;
    bridge.deliver = (name, json) => {
      window.__seen.push([name, json === '' ? null : JSON.parse(json)]);
      return deliver(name, json);
    };
    return true;
  });
}

export const seen = (app) => app.run(() => window.__seen);

export async function waitForEvent(app, name, timeoutMs = 10_000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const events = (await seen(app)).filter(([n]) => n === name);
    if (events.length) return events;
    await sleep(100);
  }
  throw new Error(`no ${name} event; seen ${JSON.stringify(await seen(app))}`);
}

export const visibility = (app) => app.run(() => document.visibilityState);

// Starts the program a second time, as the system would, and answers its exit code.
export function secondLaunch(args, { cwd, env = process.env, timeoutMs = 20_000 } = {}) {
  return new Promise((resolve) => {
    const proc = spawn(appBinary, args, { cwd, env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    proc.stdout.on('data', (d) => (output += d));
    proc.stderr.on('data', (d) => (output += d));
    const timer = setTimeout(() => proc.kill('SIGKILL'), timeoutMs);
    proc.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, output });
    });
  });
}

// Reads an opened file back as the page does; bytes come raw.
export function readOpenedFile(app, path) {
  return app.runAsync(async (p) => {
    const r = await fetch('ipc://localhost/read_opened_file', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ path: p }),
    });
    const type = r.headers.get('content-type') || '';
    if (!r.ok) throw new Error(JSON.parse(await r.text()));
    if (type.startsWith('application/octet-stream')) return new TextDecoder().decode(await r.arrayBuffer());
    return JSON.parse(await r.text());
  }, path);
}

// One call of the stand-in tray host.
export function sni(...args) {
  return new Promise((resolve, reject) => {
    execFile('/usr/bin/python3', [sniTool, ...args], { timeout: 10_000 }, (err, stdout, stderr) => {
      if (err) reject(new Error(`${args.join(' ')}: ${stderr || err.message}`));
      else resolve(JSON.parse(stdout.trim().split('\n').pop()));
    });
  });
}

// Collects the JSON lines a stand-in service prints, as they come.
export function jsonLines(stream) {
  const lines = [];
  let buffer = '';
  stream.on('data', (d) => {
    buffer += d;
    let i;
    while ((i = buffer.indexOf('\n')) >= 0) {
      lines.push(JSON.parse(buffer.slice(0, i)));
      buffer = buffer.slice(i + 1);
    }
  });
  return lines;
}

// Asks the host to close the main window the way the page's title bar does, without waiting for
// an answer (a close that ends the process never answers).
export function requestClose(app) {
  return app.run(() => {
    fetch('ipc://localhost/' + encodeURIComponent('plugin:window|close'), {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ label: 'main' }),
    });
    return true;
  });
}

// The stand-in watcher: answers once it owns its name; `registered()` waits for an item.
export async function startWatcher() {
  const proc = spawn('/usr/bin/python3', [sniTool, 'watch'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const lines = jsonLines(proc.stdout);
  const waitLine = async (pred, timeoutMs = 10_000) => {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      const line = lines.find(pred);
      if (line) return line;
      await sleep(50);
    }
    throw new Error(`stand-in watcher: nothing matched; lines ${JSON.stringify(lines)}`);
  };
  await waitLine((l) => l.watcher);
  return {
    registered: async () => (await waitLine((l) => l.registered)).registered,
    stop: () =>
      new Promise((resolve) => {
        if (proc.exitCode !== null) return resolve();
        proc.on('exit', () => resolve());
        proc.kill('SIGTERM');
      }),
  };
}

const alive = (pid) => existsSync(`/proc/${pid}`) && !/^\S+ \(.*\) Z/.test(readFileSync(`/proc/${pid}/stat`, 'utf8'));

// Closes the driver side of a launch whose app may have ended already, and makes sure the app
// is gone before the next test claims the single-instance name.
export async function finish(app) {
  await app.session.delete();
  await app.driver.stop();
  const pid = existsSync(app.pidFile) ? Number(readFileSync(app.pidFile, 'utf8').trim()) : 0;
  if (pid > 0) {
    for (let i = 0; i < 50 && alive(pid); i++) await sleep(100);
    if (alive(pid)) process.kill(pid, 'SIGKILL');
  }
  app.home.remove();
}

// Defines the page's flush function as a slow save would: after delayMs it stores key = true in
// the preference file, so a test can tell whether the host waited for it.
export async function installSlowFlush(app, delayMs, key) {
  // The page installs its own flush once it has rendered; under load the window can show (the host's
  // reveal timer) before that, and the page's function would then replace this one.
  await app.waitFor(() => typeof window.__pernokaFlush === 'function', 20_000);
  return app.run(
    (delay, name) => {
      window.__pernokaFlush = async () => {
        await new Promise((r) => setTimeout(r, delay));
        const call = (c, a) =>
          fetch('ipc://localhost/' + encodeURIComponent(c), {
            method: 'POST',
            headers: { 'content-type': 'application/json' },
            body: JSON.stringify(a),
          }).then((r) => r.json());
        const rid = await call('plugin:store|load', { path: 'prefs.json' });
        await call('plugin:store|set', { rid, key: name, value: true });
        await call('plugin:store|save', { rid });
      };
      return true;
    },
    delayMs,
    key,
  );
}
