// What the benches of the real app share: the build they measure (the first argument, `build` by default), the
// test binary of that build, the median of a set of times, and a run in a fresh folder below the build that says
// "could not measure" and sets a non-zero exit code when anything fails or runs out of time.
import { mkdtempSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { cleanUp, deadline, step } from '../../app/lib/steps.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The longest a launch of the app, a bench's measuring, and the whole process may take.
const LAUNCH_LIMIT_S = 120;
const MEASURE_LIMIT_S = 20 * 60;
const RUN_LIMIT_S = 30 * 60;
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

// Says "could not measure" and sets a non-zero exit code when `measure` fails; the whole process ends with a
// message once its time is up, whatever is still pending.
export async function reporting(measure) {
  const disarm = deadline('bench', RUN_LIMIT_S);
  try {
    await measure();
  } catch (err) {
    console.error(`could not measure: ${err.message}`);
    process.exitCode = 1;
  } finally {
    disarm();
  }
}

// Runs `measure(app, base)` with the app launched and `base` a fresh folder, both gone afterwards; the launch
// and the measuring each have their time limit.
export async function measureInApp(prefix, measure, measureLimitS = MEASURE_LIMIT_S) {
  const base = mkdtempSync(join(buildDir, prefix));
  let app;
  try {
    await reporting(async () => {
      app = await step('launching the app', LAUNCH_LIMIT_S, () => App.launch());
      await step(`measuring (${prefix.replace(/-$/, '')})`, measureLimitS, () => measure(app, base));
    });
  } finally {
    await cleanUp('closing the app', 60, async () => {
      if (app) await app.close();
      rmSync(base, { recursive: true, force: true });
    });
  }
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/** The WebDriver id of the page's first element matching the selector. */
export async function element(app, selector) {
  const found = await app.driver.request('POST', app.session.path('/element'), { using: 'css selector', value: selector });
  return Object.values(found)[0];
}

/** Sends the text's keys to the element through WebDriver. */
export const sendKeys = (app, id, text) => app.driver.request('POST', app.session.path(`/element/${id}/value`), { text });

/**
 * Types `keys` letters into the element (a space every twelfth), `pauseMs` apart, and answers the samples the
 * page recorded meanwhile in `globalThis.__samples`.
 */
export async function typeKeys(app, id, keys, pauseMs) {
  await app.run(() => void (globalThis.__samples = []));
  for (let i = 0; i < keys; i++) {
    await sendKeys(app, id, i % 12 === 11 ? ' ' : 'a');
    await sleep(pauseMs);
  }
  await sleep(300);
  return app.run(() => globalThis.__samples);
}
