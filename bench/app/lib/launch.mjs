// One launch of the app (the test build with --bench) or of the baseline browser, each with its
// own fresh XDG folders, answering the same figures: wall-clock times of the spawn, the page's
// time origin and first paint, shell_ready, and on request the round-trip samples.
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { mkdirSync } from 'node:fs';
import { freshHome } from '../../../tests/functional/lib/app.mjs';
import { endTree, processTree, treePss } from './procs.mjs';

import { CHROMIUM, chromiumFlags } from '../../../tests/lib/chromium.mjs';

export { CHROMIUM };
const CHROMIUM_FLAGS = [
  ...chromiumFlags,
  // A new profile under a fresh D-Bus session would ask the keyring (no one answers under Xvfb) to
  // unlock before showing anything; a user's desktop has it unlocked already.
  '--password-store=basic',
];
const PAINT_TIMEOUT_MS = 60_000;
const RESULT_TIMEOUT_MS = 300_000;

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Settles with an error when the process ends before it answered.
function exitOf(child, name, tail) {
  return new Promise((_, reject) => {
    child.once('exit', (code, signal) =>
      reject(new Error(`${name} ended early (${signal ?? `exit ${code}`})\n${tail().slice(-2000)}`)),
    );
  });
}

class Launch {
  constructor(name, child, home, spawnedAt) {
    this.name = name;
    this.child = child;
    this.home = home;
    this.spawnedAt = spawnedAt;
    this.output = '';
    child.stdout?.on('data', (d) => (this.output += d));
    child.stderr?.on('data', (d) => (this.output += d));
    this.early = exitOf(child, name, () => this.output);
    this.early.catch(() => undefined);
  }

  get pid() {
    return this.child.pid;
  }

  // Its processes, and their proportional memory.
  memory() {
    return treePss(this.child.pid, this.home.dir);
  }

  // Ends the launch and whatever it started, and removes its folders.
  async end() {
    await endTree(this.child, processTree(this.child.pid, this.home.dir).map((p) => p.pid));
    this.home.remove();
  }
}

// The app: the probe prints "bench-paint {json}" once loaded and ready, and "bench-result {json}"
// after SIGUSR1.
class AppLaunch extends Launch {
  constructor(child, home, spawnedAt) {
    super('pernoka', child, home, spawnedAt);
    this.lines = new Map();
    this.waiters = new Map();
    let pending = '';
    child.stdout.on('data', (d) => {
      pending += d;
      let nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const text = pending.slice(0, nl);
        pending = pending.slice(nl + 1);
        const match = /^(bench-\w+) (.*)$/.exec(text);
        if (!match) continue;
        this.lines.set(match[1], JSON.parse(match[2]));
        this.waiters.get(match[1])?.();
      }
    });
  }

  line(tag, ms) {
    const got = new Promise((resolve) => {
      if (this.lines.has(tag)) resolve(this.lines.get(tag));
      else this.waiters.set(tag, () => resolve(this.lines.get(tag)));
    });
    return withTimeout(Promise.race([got, this.early]), ms, `pernoka ${tag}`);
  }

  async paint() {
    const got = await this.line('bench-paint', PAINT_TIMEOUT_MS);
    if (got.page?.error) throw new Error(`pernoka probe: ${got.page.error}`);
    return {
      entry: got.entry,
      view: got.view,
      shown: got.shown || NaN,
      timeOrigin: got.page.timeOrigin,
      fcp: got.page.fcp,
      shellReady: got.shellReady,
    };
  }

  async roundTrips() {
    this.child.kill('SIGUSR1');
    const got = await this.line('bench-result', RESULT_TIMEOUT_MS);
    if (got.page?.error) throw new Error(`pernoka probe: ${got.page.error}`);
    return got.page;
  }
}

export function launchApp(binary) {
  const home = freshHome();
  const spawnedAt = Date.now();
  const child = spawn(binary, ['--bench'], { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
  return new AppLaunch(child, home, spawnedAt);
}

// The baseline: its page reports to the local server (lib/server.mjs).
class BrowserLaunch extends Launch {
  constructor(child, home, spawnedAt, run) {
    super('chromium', child, home, spawnedAt);
    this.run = run;
  }

  async paint() {
    const wait = (p, what) => withTimeout(Promise.race([p, this.early]), PAINT_TIMEOUT_MS, `chromium ${what}`);
    const page = await wait(this.run.paint.promise, 'first paint report');
    const shellReady = await wait(this.run.shellReady.promise, 'shell_ready');
    return { entry: NaN, view: NaN, shown: NaN, timeOrigin: page.timeOrigin, fcp: page.fcp, shellReady };
  }

  async roundTrips(calls) {
    this.run.startRoundTrips(calls);
    const got = await withTimeout(Promise.race([this.run.result.promise, this.early]), RESULT_TIMEOUT_MS, 'chromium round trips');
    if (got.error) throw new Error(`chromium probe: ${got.error}`);
    return got;
  }
}

export function launchBrowser(server, { width, height }) {
  const home = freshHome();
  const profile = join(home.dir, 'chromium-profile');
  mkdirSync(profile, { recursive: true });
  const run = server.nextRun();
  const args = [
    ...CHROMIUM_FLAGS,
    `--user-data-dir=${profile}`,
    `--window-size=${width},${height}`,
    `--app=${server.origin}/index.html`,
  ];
  const spawnedAt = Date.now();
  const child = spawn(CHROMIUM, args, { env: home.env, stdio: ['ignore', 'pipe', 'pipe'] });
  return new BrowserLaunch(child, home, spawnedAt, run);
}
