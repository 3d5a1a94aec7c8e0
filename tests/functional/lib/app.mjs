// Launching the real app (the test build) under WebKitWebDriver, each launch with its own folders.
import { closeSync, existsSync, mkdtempSync, openSync, rmSync, mkdirSync, readFileSync, realpathSync, renameSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { execFileSync, spawn } from 'node:child_process';
import { Driver, freePort } from './webdriver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
export const appBinary = process.env.PERNOKA_TEST_BINARY ?? join(root, 'build/src/pernoka-desktop-test');
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Fresh XDG folders for one launch.
export function freshHome() {
  const dir = mkdtempSync(join(tmpdir(), 'pernoka-fn-'));
  const env = {
    ...process.env,
    XDG_DATA_HOME: join(dir, 'data'),
    XDG_CONFIG_HOME: join(dir, 'config'),
    XDG_CACHE_HOME: join(dir, 'cache'),
    // Where a test sets its answers for the host's dialogs (test build only; see answerDialogs).
    PERNOKA_TEST_DIALOG_ANSWERS: join(dir, 'dialog-answers.json'),
  };
  for (const k of ['XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME']) mkdirSync(env[k], { recursive: true });
  return { dir, env, remove: () => removeDir(dir) };
}

// Records folders as roots the user chose in an earlier run (the host's own record in its
// configuration folder): only such a folder, or one picked in the folder dialog, becomes a root.
export function rememberRoots(home, folders) {
  const config = join(home.env.XDG_CONFIG_HOME, 'ru.tovlo.pernoka');
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, 'roots.json'), JSON.stringify(folders.map((f) => realpathSync(f))));
}

// A fresh home whose stored preferences open a vault folder ("Заметки" in it) holding `files`
// (vault-relative path → text or bytes) at the next start; answers the home and the vault folder.
export function homeWithVault(files = {}) {
  const home = freshHome();
  const vault = join(home.dir, 'Заметки');
  mkdirSync(vault, { recursive: true });
  for (const [name, content] of Object.entries(files)) {
    mkdirSync(dirname(join(vault, name)), { recursive: true });
    writeFileSync(join(vault, name), content);
  }
  openVaultAtStart(home, vault);
  return { home, vault };
}

// Stores the home's preferences so that the next start opens the folder `vault` as a vault the user
// chose before (onboarding done).
export function openVaultAtStart(home, vault) {
  const data = join(home.env.XDG_DATA_HOME, 'ru.tovlo.pernoka');
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'prefs.json'), JSON.stringify({ 'desktop.vaultPath.local': vault, onboarded: true }));
  rememberRoots(home, [vault]);
}

// A keyring daemon of this test's session bus with its own folder (its login keyring made and
// unlocked with a test password); answers the folder and a stop function.
export function startKeyring() {
  const home = mkdtempSync(join(tmpdir(), 'pernoka-keyring-'));
  mkdirSync(join(home, 'data'), { recursive: true });
  const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_RUNTIME_DIR: home };
  execFileSync('gnome-keyring-daemon', ['--replace', '--daemonize', '--unlock', '--components=secrets'], {
    env,
    input: 'pernoka-test',
    stdio: ['pipe', 'ignore', 'ignore'],
  });
  return { home, stop: () => removeDir(home) };
}

// Removes a test folder. The web view's helper processes can still be writing their caches
// for a moment after the app has gone, so removal retries, and a leftover never fails a test.
export function removeDir(dir) {
  try {
    rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  } catch (err) {
    process.stderr.write(`note: could not remove ${dir}: ${err.message}\n`);
  }
}

export class App {
  constructor(driver, session, home) {
    this.driver = driver;
    this.session = session;
    this.home = home;
  }

  // Starts the app with --automation (and --console: page console lines reach `output`).
  // Now and then a session never opens: the web view's inspector drew a port that another process
  // holds, and the driver waits for it for good. Such a start is tried once more, on another port.
  // `binary` is the program the driver starts: the test build, or a wrapper that starts it.
  static async launch({ args = [], home = freshHome(), env = {}, binary = appBinary } = {}) {
    for (let attempt = 1; ; attempt++) {
      const driver = await Driver.start({ ...home.env, ...env });
      try {
        const session = await driver.newSession(binary, ['--automation', '--console', ...args]);
        await session.setTimeouts(30_000);
        const app = new App(driver, session, home);
        await app.waitFor(() => document.readyState === 'complete' && !!document.getElementById('root'));
        return app;
      } catch (err) {
        await driver.stop();
        if (err?.name === 'TimeoutError' && attempt === 1) continue;
        throw new Error(`${err.message}\n${driver.output}`);
      }
    }
  }

  // Starts the app on its own, with its inspector server on a port of its own, and drives it
  // through a driver attached to that port. The driver ends a session whose page crashed; unlike
  // `launch`, such an app runs on and `reattach` opens a new session on it. With `errorFile` the
  // app's standard error stream goes to that file instead of `output`.
  static async launchAttached({ args = [], home = freshHome(), env = {}, errorFile } = {}) {
    const target = `127.0.0.1:${await freePort()}`;
    const errorFd = errorFile ? openSync(errorFile, 'a') : 'pipe';
    const proc = spawn(appBinary, ['--automation', '--console', ...args], {
      env: { ...home.env, ...env, WEBKIT_INSPECTOR_SERVER: target },
      stdio: ['ignore', 'pipe', errorFd],
    });
    if (errorFile) closeSync(errorFd);
    const own = { text: '' };
    proc.stdout.on('data', (d) => (own.text += d));
    proc.stderr?.on('data', (d) => (own.text += d));
    const driver = await Driver.start(home.env, { target });
    const app = new App(driver, null, home);
    app.proc = proc;
    app.ownOutput = own;
    try {
      await app.reattach();
      return app;
    } catch (err) {
      await app.close({ keepHome: true });
      throw new Error(`${err.message}\n${app.output}`);
    }
  }

  // A new session on the running app of `launchAttached` (its inspector listens once the web
  // view exists), once its page is there.
  async reattach(timeoutMs = 30_000) {
    const end = Date.now() + timeoutMs;
    // The driver learns that a session's page crashed when it next uses it: then it drops it and
    // takes a new one.
    if (this.session && (await this.session.url().then(() => true, () => false))) return;
    for (;;) {
      try {
        this.session = await this.driver.attachSession(Math.max(1000, end - Date.now()));
        break;
      } catch (err) {
        if (Date.now() > end || this.proc.exitCode !== null) throw err;
        await sleep(200);
      }
    }
    await this.session.setTimeouts(30_000);
    await this.waitFor(() => document.readyState === 'complete' && !!document.getElementById('root'));
  }

  get output() {
    return (this.ownOutput?.text ?? '') + this.driver.output;
  }

  // Runs fn (a function, serialised) in the page with the given arguments.
  run(fn, ...args) {
    return this.session.execute(`return (${fn}).apply(null, arguments)`, args);
  }

  // Awaits an async fn in the page; a rejection comes back as {error}.
  runAsync(fn, ...args) {
    return this.session.executeAsync(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${fn}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
         .then((value) => done({ value }), (e) => done({ error: String(e && e.message || e) }));`,
      args,
    );
  }

  // Invokes a host command over the bridge from the page, as the page does.
  invoke(command, args = {}) {
    return this.runAsync(
      async (cmd, a) => {
        const r = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify(a),
        });
        const text = await r.text();
        if (!r.ok) throw new Error(JSON.parse(text));
        return text === '' ? null : JSON.parse(text);
      },
      command,
      args,
    );
  }

  // Answers the host's dialogs in place of the user from now on, read each time one opens: keys
  // "folder" and "open" (null = cancelled, a path or a list of paths), "save" (null or the chosen
  // path), "message" (null = closed, or the pressed button's label), "hello" (true = confirmed).
  // A kind left out shows the real dialog.
  answerDialogs(answers) {
    const file = this.home.env.PERNOKA_TEST_DIALOG_ANSWERS;
    writeFileSync(file + '.new', JSON.stringify(answers));
    renameSync(file + '.new', file); // the host never reads half a file
  }

  // Picks the folder in the host's folder dialog as the user would (the test's answer in place of
  // the user's), so that it may become a vault or copy root; the other answers stay as they were.
  async pickFolder(folder) {
    const file = this.home.env.PERNOKA_TEST_DIALOG_ANSWERS;
    const before = existsSync(file) ? readFileSync(file, 'utf8') : null;
    this.answerDialogs({ ...(before ? JSON.parse(before) : {}), folder });
    try {
      const picked = await this.invoke('plugin:dialog|open', { directory: true });
      if (picked.value !== folder) throw new Error(`the folder dialog answered ${JSON.stringify(picked)}`);
    } finally {
      if (before === null) rmSync(file, { force: true });
      else this.answerDialogs(JSON.parse(before));
    }
  }

  // The dialogs the host was asked to show so far, in order: [{kind, asked, answered}].
  dialogsAsked() {
    const log = this.home.env.PERNOKA_TEST_DIALOG_ANSWERS + '.log';
    if (!existsSync(log)) return [];
    return readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line));
  }

  // Waits until the page has booted and opened its vault.
  waitForVault(timeoutMs = 20_000) {
    return this.waitFor(() => {
      const debug = window.__pernokaDebug;
      return !!debug && !debug.controller.getState().booting && debug.controller.vaultRef !== null;
    }, timeoutMs);
  }

  async waitFor(fn, timeoutMs = 15_000) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      try {
        last = await this.run(fn);
        if (last) return last;
      } catch (e) {
        last = e;
      }
      await sleep(100);
    }
    throw new Error(`timed out waiting for ${fn}: ${last}`);
  }

  // Ends the app and removes its folders (with keepHome they stay, for the next launch).
  async close({ keepHome = false } = {}) {
    await this.session?.delete();
    await this.driver.stop();
    if (this.proc) await endProcess(this.proc);
    if (!keepHome) this.home.remove();
  }
}

// Ends a process the test started: asked first, killed when it stays.
async function endProcess(proc) {
  if (proc.exitCode !== null || proc.signalCode !== null) return;
  const gone = new Promise((r) => proc.on('exit', r));
  proc.kill('SIGTERM');
  const timer = setTimeout(() => proc.kill('SIGKILL'), 5000);
  await gone;
  clearTimeout(timer);
}

// Runs the binary directly (not under the driver) and answers its exit code and output.
export function runBinary(args, { env = process.env, timeoutMs = 20_000 } = {}) {
  return new Promise((resolvePromise) => {
    const proc = spawn(appBinary, args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let stdout = '',
      stderr = '';
    proc.stdout.on('data', (d) => (stdout += d));
    proc.stderr.on('data', (d) => (stderr += d));
    const timer = setTimeout(() => proc.kill('SIGKILL'), timeoutMs);
    proc.on('exit', (code, signal) => {
      clearTimeout(timer);
      resolvePromise({ code, signal, stdout, stderr });
    });
  });
}
