// A small client of the WebDriver HTTP API, enough to drive the real app through WebKitWebDriver.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Driver {
  constructor(proc, port) {
    this.proc = proc;
    this.base = `http://127.0.0.1:${port}`;
    this.output = '';
    proc.stdout.on('data', (d) => (this.output += d));
    proc.stderr.on('data', (d) => (this.output += d));
  }

  // Starts WebKitWebDriver with the environment the app should inherit; with `target` ("ip:port")
  // it drives the app already running with its inspector server there instead of starting one.
  static async start(env, { target } = {}) {
    const port = await freePort();
    const args = [`--port=${port}`, ...(target ? [`--target=${target}`] : [])];
    const proc = spawn('WebKitWebDriver', args, { env, stdio: ['ignore', 'pipe', 'pipe'] });
    const driver = new Driver(proc, port);
    for (let i = 0; i < 100; i++) {
      try {
        const r = await fetch(`${driver.base}/status`);
        if (r.ok) return driver;
      } catch {
        /* not listening yet */
      }
      await sleep(100);
    }
    proc.kill('SIGKILL');
    throw new Error(`WebKitWebDriver did not start:\n${driver.output}`);
  }

  async request(method, path, body, signal = undefined) {
    const r = await fetch(`${this.base}${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal,
    });
    const json = await r.json().catch(() => ({}));
    if (!r.ok) {
      const v = json.value ?? {};
      throw new Error(`${method} ${path}: ${v.error ?? r.status} ${v.message ?? ''}`);
    }
    return json.value;
  }

  // A session that has not opened within `timeoutMs` fails with a TimeoutError.
  async newSession(binary, args, timeoutMs = 90_000) {
    const capabilities = { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } };
    const value = await this.request('POST', '/session', { capabilities }, AbortSignal.timeout(timeoutMs));
    return new Session(this, value.sessionId);
  }

  // A session on the running app of a driver started with a target.
  async attachSession(timeoutMs = 30_000) {
    const capabilities = { alwaysMatch: { 'webkitgtk:browserOptions': {} } };
    const value = await this.request('POST', '/session', { capabilities }, AbortSignal.timeout(timeoutMs));
    return new Session(this, value.sessionId);
  }

  async stop() {
    this.proc.kill('SIGTERM');
    await new Promise((r) => {
      const t = setTimeout(() => {
        this.proc.kill('SIGKILL');
        r();
      }, 3000);
      this.proc.on('exit', () => {
        clearTimeout(t);
        r();
      });
    });
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }
  path(p) {
    return `/session/${this.id}${p}`;
  }
  url() {
    return this.driver.request('GET', this.path('/url'));
  }
  navigate(url) {
    return this.driver.request('POST', this.path('/url'), { url });
  }
  // Runs a function body in the page; `arguments` holds args.
  execute(script, args = []) {
    return this.driver.request('POST', this.path('/execute/sync'), { script, args });
  }
  // The body calls `arguments[arguments.length - 1](result)` when done.
  executeAsync(script, args = []) {
    return this.driver.request('POST', this.path('/execute/async'), { script, args });
  }
  async screenshot() {
    return Buffer.from(await this.driver.request('GET', this.path('/screenshot')), 'base64');
  }
  setTimeouts(ms) {
    return this.driver.request('POST', this.path('/timeouts'), { script: ms });
  }
  async delete() {
    try {
      await this.driver.request('DELETE', `/session/${this.id}`);
    } catch {
      /* the app may have gone already */
    }
  }
}
