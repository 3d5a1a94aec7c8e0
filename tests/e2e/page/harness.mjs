// Shared pieces of the page's browser tests: building the bundles, a static server, and pages in
// /usr/bin/chromium with the fake host injected before the page's own scripts.
import { createServer } from 'node:http';
import { mkdir, mkdtemp, readFile, rm, stat, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';

export const repo = resolve(fileURLToPath(new URL('../../..', import.meta.url)));

import { CHROMIUM, chromiumArgs as CHROMIUM_ARGS } from '../../lib/chromium.mjs';
import { bundleScript } from '../../lib/bundle.mjs';

/** A browser-script bundle of a TypeScript entry of the test tree, written into the scripts folder. */
async function bundle(entry, outDir, fileName) {
  await mkdir(outDir, { recursive: true });
  await writeFile(join(outDir, fileName), await bundleScript(entry, fileName.replace(/\W/g, '_')));
}

/** The page as `npx vite build` builds it, into a folder of its own; `offer` builds it with encryption offered. */
function buildPage(outDir, { offer = false } = {}) {
  return build({
    root: repo,
    logLevel: 'warn',
    build: { outDir, emptyOutDir: true },
    ...(offer ? { define: { __PERNOKA_ENCRYPTION_OFFER__: 'true' } } : {}),
  });
}

/** Builds the page and the test scripts. */
export async function buildAll() {
  const work = await mkdtemp(join(tmpdir(), 'pernoka-e2e-'));
  const page = join(work, 'page');
  const scripts = join(work, 'scripts');
  await buildPage(page);
  await bundle('packages/app/test/fake-host/browser-entry.ts', scripts, 'fake-host.js');
  await bundle('packages/app/test/fake-host/contract-page.ts', scripts, 'vault-contract.js');
  await bundle('packages/app/test/fake-host/adapters-page.ts', scripts, 'host-adapters.js');
  for (const name of ['vault-contract', 'host-adapters']) {
    await writeFile(
      join(scripts, `${name}.html`),
      `<!doctype html><html lang="ru"><meta charset="utf-8"><title>${name}</title><link rel="icon" href="data:,"><script src="/__test/${name}.js"></script></html>`,
    );
  }
  return { work, page, scripts };
}

/**
 * The page built a second time with encryption offered, served beside the first one: built on the
 * first call, its base URL answered to every later one; `stop` ends its server.
 */
export function offerBuild(built) {
  let served = null;
  return {
    async baseUrl() {
      served ??= (async () => {
        const page = join(built.work, 'page-offer');
        await buildPage(page, { offer: true });
        return serve({ ...built, page });
      })();
      return (await served).baseUrl;
    },
    async stop() {
      if (served) await (await served.catch(() => null))?.stop();
    },
  };
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.png': 'image/png',
};

/**
 * Serves the built page at "/" and the test scripts under "/__test/"; answers its base URL and a stop.
 * `headers` go with every HTML page.
 */
export async function serve({ page, scripts }, headers = {}) {
  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://localhost');
    const [base, rest] = url.pathname.startsWith('/__test/') ? [scripts, url.pathname.slice(8)] : [page, url.pathname.slice(1)];
    let file = normalize(join(base, decodeURIComponent(rest) || 'index.html'));
    if (file !== base && !file.startsWith(base + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      const body = await readFile(file);
      const type = TYPES[extname(file)] ?? 'application/octet-stream';
      res.writeHead(200, { 'content-type': type, ...(extname(file) === '.html' ? headers : {}) }).end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return { baseUrl: `http://127.0.0.1:${port}`, stop: () => new Promise((done) => server.close(done)) };
}

/**
 * A page in a fresh browser profile with the fake host injected (`window.__fakeHost`); `seed` runs in
 * the page right after the fake host exists, before the page's scripts, with `seedArg`. Console errors
 * and uncaught page errors are collected in `errors`.
 */
export async function openPage(env, { seed, seedArg } = {}) {
  const profile = await mkdtemp(join(tmpdir(), 'pernoka-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_ARGS,
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const errors = [];
  page.on('pageerror', (err) => errors.push(`pageerror: ${err.message}`));
  page.on('console', (msg) => {
    if (msg.type() === 'error') errors.push(`console: ${msg.text()}`);
  });
  await page.addInitScript({ path: join(env.scripts, 'fake-host.js') });
  if (seed) await page.addInitScript(seed, seedArg);
  const close = async () => {
    await context.close();
    await rm(profile, { recursive: true, force: true });
  };
  return { page, errors, close };
}

/** Runs `body` with a page from `openPage` and always closes it. */
export async function withPage(env, options, body) {
  const opened = await openPage(env, options);
  try {
    return await body(opened);
  } finally {
    await opened.close();
  }
}

/**
 * Opens the app in `page` at a window of `width` × `height` with reduced motion, and waits until the
 * seeded vault's `notes` notes are listed.
 */
export async function openSeededVault(page, env, { notes, width, height, timeout = 30000 }) {
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.setViewportSize({ width, height });
  await page.goto(`${env.baseUrl}/`);
  await page.waitForFunction(
    (count) => {
      const c = globalThis.__pernokaDebug?.controller;
      return c && !c.getState().booting && c.getState().notes.length === count;
    },
    notes,
    { timeout },
  );
}

/** Waits until the app has booted with a vault open. */
export async function vaultOpened(page, timeout = 10000) {
  await page.waitForFunction(
    () => {
      const c = globalThis.__pernokaDebug?.controller;
      return !!c && !c.getState().booting && c.vaultRef !== null;
    },
    null,
    { timeout },
  );
}

/** The note files below a folder of the fake disk (its service folder left out), by path below it, with their text. */
export const notesOnDisk = (page, root) =>
  page.evaluate((folder) => {
    const fs = globalThis.__fakeHost.fs;
    return Object.fromEntries(
      fs
        .pathsBelow(folder)
        .filter((path) => path.endsWith('.md') && !path.includes('/.pernoka/'))
        .map((path) => [path.slice(folder.length + 1), fs.textAt(path)]),
    );
  }, root);

export function check(condition, message) {
  if (!condition) throw new Error(message);
}
