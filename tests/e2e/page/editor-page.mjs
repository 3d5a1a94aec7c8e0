// The note editor's own page (packages/editor/test/page) built with code splitting, so that code
// languages load as chunks of their own, and served under the host's content security policy: the
// configured policy with the hash of every script asset joined into script-src, as the host sends it.
import { createHash } from 'node:crypto';
import { readdir, readFile } from 'node:fs/promises';
import { join, relative } from 'node:path';
import react from '@vitejs/plugin-react';
import { build } from 'vite';
import { repo, serve } from './harness.mjs';

/** Builds the page into `outDir`. */
export async function buildEditorPage(outDir) {
  await build({
    configFile: false,
    root: join(repo, 'packages/editor/test/page'),
    base: '/',
    logLevel: 'warn',
    plugins: [react()],
    build: {
      outDir,
      emptyOutDir: true,
      assetsInlineLimit: 0,
      target: 'es2022',
      modulePreload: { polyfill: false },
      sourcemap: false,
      // The editor with its grammars is one large entry by nature.
      chunkSizeWarningLimit: 4096,
    },
  });
}

async function scriptFiles(dir) {
  const out = [];
  for (const entry of await readdir(dir, { withFileTypes: true, recursive: true })) {
    if (entry.isFile() && /\.m?js$/.test(entry.name)) out.push(join(entry.parentPath, entry.name));
  }
  return out;
}

/** The policy the host would send with the built page in `dir`. */
export async function hostPolicy(dir) {
  const config = JSON.parse(await readFile(join(repo, 'config/app.json.in'), 'utf8'));
  const hashes = [];
  for (const file of await scriptFiles(dir)) hashes.push(`'sha256-${createHash('sha256').update(await readFile(file)).digest('base64')}'`);
  return config.app.security.csp.map(([name, ...values]) => [name, ...values, ...(name === 'script-src' ? hashes : [])].join(' ')).join('; ');
}

/** Builds and serves the page under the host's policy; answers { baseUrl, scripts, stop }. */
export async function serveEditorPage(outDir) {
  await buildEditorPage(outDir);
  const policy = await hostPolicy(outDir);
  const server = await serve({ page: outDir, scripts: outDir }, { 'content-security-policy': policy });
  const scripts = (await scriptFiles(outDir)).map((file) => relative(outDir, file));
  return { ...server, scripts };
}

/** An init script that records every policy violation of the page in `__violations`. */
export function recordViolations() {
  globalThis.__violations = [];
  document.addEventListener('securitypolicyviolation', (event) =>
    globalThis.__violations.push(`${event.violatedDirective} ${event.blockedURI}`),
  );
}
