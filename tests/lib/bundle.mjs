// One TypeScript entry of the page's tree as a single browser script (an IIFE), for tests that
// inject it into a page: Chromium under Playwright, or the real app under WebKitWebDriver.
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

export const repo = resolve(fileURLToPath(new URL('../..', import.meta.url)));

// Answers the script's text; `name` is the global the bundle assigns its exports to.
export async function bundleScript(entry, name = 'pernoka_test_script') {
  const outDir = await mkdtemp(join(tmpdir(), 'pernoka-bundle-'));
  try {
    await build({
      configFile: false,
      logLevel: 'warn',
      root: repo,
      build: {
        outDir,
        minify: false,
        target: 'es2022',
        lib: { entry: join(repo, entry), formats: ['iife'], name, fileName: () => 'script.js' },
      },
    });
    return await readFile(join(outDir, 'script.js'), 'utf8');
  } finally {
    await rm(outDir, { recursive: true, force: true });
  }
}
