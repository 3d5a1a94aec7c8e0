// The shared vault storage contract once against the real host: DesktopVaultStorage in the real
// page, over the real bridge, writing real folders.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { App } from './lib/app.mjs';
import { assert, test } from './lib/harness.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// The contract as one browser script (the same bundle the fake-host tests run in Chromium).
async function contractScript() {
  const outDir = mkdtempSync(join(tmpdir(), 'pernoka-contract-'));
  try {
    await build({
      configFile: false,
      logLevel: 'warn',
      root: repo,
      build: {
        outDir,
        minify: false,
        target: 'es2022',
        lib: {
          entry: join(repo, 'packages/app/test/fake-host/contract-page.ts'),
          formats: ['iife'],
          name: 'vault_contract',
          fileName: () => 'vault-contract.js',
        },
      },
    });
    return readFileSync(join(outDir, 'vault-contract.js'), 'utf8');
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}

test('every case of the vault storage contract holds for DesktopVaultStorage on the real host', async () => {
  const script = await contractScript();
  const app = await App.launch();
  try {
    // The driver runs the script in the page; the page's own policy still governs what it loads.
    await app.session.execute(`${script}\nreturn true;`);
    const count = await app.run(() => globalThis.__pernokaContract.caseCount);
    const dirs = Array.from({ length: count }, (_, i) => mkdtempSync(join(tmpdir(), `pernoka-vault-${i}-`)));
    const answer = await app.runAsync((list) => globalThis.__pernokaContract.run(list), dirs);
    for (const d of dirs) rmSync(d, { recursive: true, force: true });
    assert(!answer.error, `contract run failed: ${answer.error}`);
    const failures = answer.value.filter((r) => !r.ok).map((r) => `${r.name}: ${r.error}`);
    assert(answer.value.length === count && count > 0, `cases run: ${answer.value.length} of ${count}`);
    assert(failures.length === 0, `contract cases failed:\n${failures.join('\n')}`);
  } finally {
    await app.close();
  }
});
