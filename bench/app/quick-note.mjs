// The quick note in the real app on the 10,000-note vault of bench/corpus.ts: the test build opens the
// vault under WebKitWebDriver, and in that one session saves of existing notes (the baseline, timed as
// the vault bench times them) and then quick notes into a folder, each until settled, with the host
// requests each sent. Prints the figures beside their goals; exits non-zero only when it could not measure.
//
//   node bench/app/quick-note.mjs [BUILD_DIR]
import { mkdirSync, mkdtempSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runInThisContext } from 'node:vm';
import { freshHome, openVaultAtStart, removeDir, sleep } from '../../tests/functional/lib/app.mjs';
import { Driver } from '../../tests/functional/lib/webdriver.mjs';
import { bundleScript } from '../../tests/lib/bundle.mjs';
import { median, quantile } from './lib/stats.mjs';
import { driverBenchMissing } from './lib/driver-bench.mjs';
import { cleanUp, deadline, step } from './lib/steps.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const binary = join(resolve(root, process.argv[2] ?? 'build'), 'src/pernoka-desktop-test');
const SAVES = 30;
const QUICK_NOTES = 30;
/** Limits in seconds: the launch until the list shows, one measuring call, closing, the whole run. */
const LAUNCH_LIMIT_S = 300;
const CALL_LIMIT_S = 300;
const CLOSE_LIMIT_S = 60;
const RUN_LIMIT_S = 1200;

async function writeCorpus(folder) {
  runInThisContext(await bundleScript('bench/corpus.ts', 'pernoka_corpus'));
  const { notes } = globalThis.pernoka_corpus.generateVault();
  for (const note of notes) {
    const file = join(folder, note.path);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, note.text);
    utimesSync(file, note.mtime / 1000, note.mtime / 1000);
  }
  return notes;
}

async function open(vault, count, pageScript) {
  const home = freshHome();
  openVaultAtStart(home, vault);
  const driver = await Driver.start(home.env);
  let session;
  const close = () =>
    cleanUp('quick-note bench: closing the app', CLOSE_LIMIT_S, async () => {
      await session?.delete();
      await driver.stop();
      removeDir(home.dir);
    });
  try {
    session = await driver.newSession(binary, ['--automation']);
    await session.setTimeouts(LAUNCH_LIMIT_S * 1000);
    const call = (name, ...args) =>
      step(`page: ${name}`, CALL_LIMIT_S, async () => {
        const got = await session.executeAsync(
          `const done = arguments[arguments.length - 1];
           Promise.resolve().then(() => window.__quickBench.${name}(...Array.prototype.slice.call(arguments, 0, -1)))
             .then((value) => done({ value }), (e) => done({ error: String((e && e.stack) || e) }));`,
          args,
        );
        if (got.error) throw new Error(`${name}: ${got.error}`);
        return got.value;
      });
    await step('the page loads', 60, async () => {
      while (!(await session.execute('return document.readyState === "complete" && !!document.getElementById("root")', []).catch(() => false))) {
        await sleep(20);
      }
    });
    await session.execute(`${pageScript}\nwindow.__quickBench = pernoka_quick_bench;`, []);
    await step('the list shows every note', LAUNCH_LIMIT_S, () => call('whenListReady', count));
    return { call, close };
  } catch (err) {
    await close();
    throw new Error(`${err.message}\n${driver.output.slice(-3000)}`);
  }
}

const fmt = (v) => (Number.isFinite(v) ? `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} ms` : 'n/a');
const row = (label, value, note = '') => console.log(`${label.padEnd(46)}${String(value).padStart(14)}${note ? `  ${note}` : ''}`);

async function main() {
  const why = driverBenchMissing(binary);
  if (why) {
    console.log(`quick-note bench: cannot measure: ${why}`);
    process.exit(1);
  }
  const work = mkdtempSync(join(tmpdir(), 'pernoka-quick-bench-'));
  try {
    const vault = join(work, 'Заметки');
    const notes = await step('writing the corpus', 300, () => writeCorpus(vault));
    const pageScript = await bundleScript('bench/app/quick-note-page.mjs', 'pernoka_quick_bench');
    row('corpus', `${notes.length} notes`);
    const app = await open(vault, notes.length, pageScript);
    let saved, quick;
    try {
      const paths = notes.filter((_, at) => at % 97 === 0).map((note) => note.path);
      saved = await app.call('saves', paths, SAVES);
      quick = await app.call('quickNotes', QUICK_NOTES);
    } finally {
      await app.close();
    }
    const quickMax = Math.max(...quick.requests);
    const quickP95 = quantile(quick.ms, 0.95);
    console.log('');
    row(`save of a note settled p50 / p95 (${SAVES})`, `${fmt(quantile(saved.ms, 0.5))} / ${fmt(quantile(saved.ms, 0.95))}`, 'baseline');
    row('  bridge requests per save (max)', Math.max(...saved.requests));
    row(`quick note settled p50 / p95 (${QUICK_NOTES})`, `${fmt(quantile(quick.ms, 0.5))} / ${fmt(quickP95)}`, `(goal ≤ 50 ms) into "${quick.folder ?? ''}", ${quick.notes} notes listed`);
    row('  bridge requests per quick note (max)', quickMax, `(goal ≤ 3) median ${median(quick.requests)}`);
    row('  of which, all quick notes', Object.entries(quick.byCommand).sort((a, b) => b[1] - a[1]).map(([command, n]) => `${command} ${n}`).join(', '));
    console.log(
      `goals: quick note p95 ${quickP95.toFixed(1)} ms (≤ 50), ${quickMax} requests (≤ 3); ` +
        `save p95 ${quantile(saved.ms, 0.95).toFixed(1)} ms beside it`,
    );
  } finally {
    removeDir(work);
  }
}

deadline('quick-note bench', RUN_LIMIT_S);
main().then(
  () => process.exit(0),
  (err) => {
    console.error(`quick-note bench: could not measure: ${err.stack ?? err}`);
    process.exit(1);
  },
);
