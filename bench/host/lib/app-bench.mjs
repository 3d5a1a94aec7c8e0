// What the benches of the real app share: the build they measure (the first argument, `build` by default), the
// test binary of that build, the median of a set of times, and a run in a fresh folder below the build that says
// "could not measure" and sets a non-zero exit code when anything fails.
import { mkdtempSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const buildDir = resolve(here, '../../..', process.argv[2] ?? 'build');
process.env.PERNOKA_TEST_BINARY ??= join(buildDir, 'src/pernoka-desktop-test');
export const { App } = await import('../../../tests/functional/lib/app.mjs');

export const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

// Opens `folder` as the vault of the running app and answers the root the host settled on.
export async function openVault(app, folder) {
  await app.pickFolder(folder);
  const opened = await app.invoke('vault_open', { path: folder });
  if (opened.error) throw new Error(opened.error);
  return opened.value;
}

// Says "could not measure" and sets a non-zero exit code when `measure` fails.
export async function reporting(measure) {
  try {
    await measure();
  } catch (err) {
    console.error(`could not measure: ${err.message}`);
    process.exitCode = 1;
  }
}

// Runs `measure(app, base)` with the app launched and `base` a fresh folder, both gone afterwards.
export async function measureInApp(prefix, measure) {
  const base = mkdtempSync(join(buildDir, prefix));
  let app;
  try {
    await reporting(async () => {
      app = await App.launch();
      await measure(app, base);
    });
  } finally {
    if (app) await app.close();
    rmSync(base, { recursive: true, force: true });
  }
}
