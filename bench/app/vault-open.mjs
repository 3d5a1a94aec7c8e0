// The vault bench in the real app: the generated 10,000-note vault of bench/corpus.ts written to a
// real folder and opened by the test build under WebKitWebDriver, cold (no snapshot), warm (a fresh
// snapshot) and stale (one note changed outside), each from launch until the list shows every note,
// with the bridge requests each cost; then in one warm session the saves until settled (of many notes,
// and of one note again and again), the first search and the snapshot write. Baselines of the same run: the same opens over the same bytes in a
// memory storage inside the same web view, and SQLite FTS5 (through python3) indexing the same files.
// Beside them, the machine's price of memory: the first write to a fresh page, and how many pages the
// web view and the host touched first until a warm open's list showed (at the 11–15 µs a page measured
// on the virtual machines this bench has run on, those first writes alone take seconds of the open).
// Prints every figure, ratio and request count; exits non-zero only when it could not measure.
//
//   node bench/app/vault-open.mjs [BUILD_DIR]     BENCH_VAULT_RUNS=N (default 3) launches of each kind
//   BENCH_VAULT_SESSION=1: one cold and one warm launch, then only the warm session's figures
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { build } from 'vite';
import { freshHome, rememberRoots, removeDir, sleep } from '../../tests/functional/lib/app.mjs';
import { Driver } from '../../tests/functional/lib/webdriver.mjs';
import { bundleScript } from '../../tests/lib/bundle.mjs';
import { anonKiB, freshPageMicros, processTree, treeFaults, treePss } from './lib/procs.mjs';
import { median, quantile } from './lib/stats.mjs';
import { driverBenchMissing } from './lib/driver-bench.mjs';
import { cleanUp, deadline, step } from './lib/steps.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const buildDir = resolve(root, process.argv[2] ?? 'build');
const binary = join(buildDir, 'src/pernoka-desktop-test');
const SESSION_ONLY = process.env.BENCH_VAULT_SESSION === '1';
const RUNS = SESSION_ONLY ? 1 : Math.max(1, Number(process.env.BENCH_VAULT_RUNS ?? 3));
const SAVES = 120;
const SAVES_AGAIN = 30;
const READY_TIMEOUT_MS = 240_000;
/** Limits in seconds: one launch until its list shows, one measuring call into the page, closing a launch, the whole run. */
const LAUNCH_LIMIT_S = 300;
const CALL_LIMIT_S = 600;
const CLOSE_LIMIT_S = 60;
const RUN_LIMIT_S = 5400;
/**
 * The in-memory baseline: each of its opens is a call of its own, within the driver's limit of one
 * call (READY_TIMEOUT_MS); once this deadline has passed no further open starts, and the figures
 * taken so far are printed with the reason.
 */
const MEMORY_DEADLINE_S = 900;
const MEMORY_OPENS = ['cold', 'warm', 'warm', 'warm', 'stale'];

// bench/corpus.ts as a module Node can import.
async function loadCorpus() {
  const outDir = mkdtempSync(join(tmpdir(), 'pernoka-corpus-'));
  try {
    await build({
      configFile: false,
      logLevel: 'warn',
      root,
      build: { outDir, minify: false, target: 'node20', lib: { entry: join(root, 'bench/corpus.ts'), formats: ['es'], fileName: () => 'corpus.mjs' } },
    });
    return await import(pathToFileURL(join(outDir, 'corpus.mjs')).href);
  } finally {
    rmSync(outDir, { recursive: true, force: true });
  }
}

function writeVault(notes, folder) {
  let bytes = 0;
  const folders = new Set();
  for (const note of notes) {
    const file = join(folder, note.path);
    mkdirSync(dirname(file), { recursive: true });
    writeFileSync(file, note.text);
    utimesSync(file, note.mtime / 1000, note.mtime / 1000);
    bytes += Buffer.byteLength(note.text);
    for (let at = note.path.lastIndexOf('/'); at > 0; at = note.path.lastIndexOf('/', at - 1)) folders.add(note.path.slice(0, at));
  }
  return { bytes, folders: folders.size };
}

const FTS5_FILES = String.raw`
import json, os, sqlite3, sys, time
start = time.perf_counter()
db = sqlite3.connect(':memory:')
db.execute("CREATE VIRTUAL TABLE notes USING fts5(path, body, tokenize='unicode61')")
with db:
    for folder, dirs, files in os.walk(sys.argv[1]):
        dirs[:] = [d for d in dirs if d != '.pernoka']
        for name in files:
            if name.endswith('.md'):
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8') as f:
                    db.execute('INSERT INTO notes(path, body) VALUES (?, ?)', (path, f.read()))
print(json.dumps({'build': (time.perf_counter() - start) * 1000, 'rows': db.execute('SELECT count(*) FROM notes').fetchone()[0]}))
`;

function fts5Build(folder) {
  const out = execFileSync('python3', ['-c', FTS5_FILES, folder], { maxBuffer: 1 << 20, timeout: LAUNCH_LIMIT_S * 1000 }).toString();
  return JSON.parse(out);
}

// One launch of the app over the vault, measured from the spawn until the list shows every note.
function launch(vault, count, pageScript, what) {
  return step(`${what} open until the list shows`, LAUNCH_LIMIT_S, () => launchOnce(vault, count, pageScript));
}

async function launchOnce(vault, count, pageScript) {
  const home = freshHome();
  const data = join(home.env.XDG_DATA_HOME, 'ru.tovlo.pernoka');
  mkdirSync(data, { recursive: true });
  writeFileSync(join(data, 'prefs.json'), JSON.stringify({ 'desktop.vaultPath.local': vault, onboarded: true }));
  rememberRoots(home, [vault]);
  const driver = await Driver.start(home.env);
  let session;
  try {
    const spawnedAt = Date.now();
    session = await driver.newSession(binary, ['--automation']);
    await session.setTimeouts(READY_TIMEOUT_MS);
    const run = (body, args = []) => session.execute(body, args);
    const runAsync = (call, args = []) =>
      session.executeAsync(
        `const done = arguments[arguments.length - 1];
         Promise.resolve().then(() => window.__vaultBench.${call}(...Array.prototype.slice.call(arguments, 0, -1)))
           .then((value) => done({ value }), (e) => done({ error: String((e && e.stack) || e) }));`,
        args,
      );
    for (let end = Date.now() + 30_000; ; await sleep(20)) {
      const loaded = await run('return document.readyState === "complete" && !!document.getElementById("root")').catch(() => false);
      if (loaded) break;
      if (Date.now() > end) throw new Error('the page did not load');
    }
    await run(`${pageScript}\nwindow.__vaultBench = pernoka_vault_bench;`);
    const ready = await runAsync('whenListReady', [count]);
    if (ready.error) throw new Error(ready.error);
    // The web view's and the host's page faults so far (command names as /proc gives them, cut to 15 characters).
    const faultsNow = () => {
      const byName = treeFaults(driver.proc.pid);
      const none = { faults: NaN, systemMs: NaN };
      return { web: byName.WebKitWebProces ?? none, host: byName['pernoka-desktop'] ?? none };
    };
    // The app's processes (the driver itself left out), in KiB.
    const pssByName = () => Object.entries(treePss(driver.proc.pid, home.dir).byName).filter(([name]) => !name.startsWith('WebKitWebDriver'));
    const pss = (byName = pssByName()) => byName.reduce((sum, [, kib]) => sum + kib, 0);
    /**
     * The settled memory, sampled a few times a second apart: the web view's figure swings by a
     * hundred MiB with its collector's timing, so the lowest sample is the one taken, with the range.
     */
    const settledPss = async (samples = 5) => {
      const taken = [];
      for (let i = 0; i < samples; i++) {
        if (i > 0) await sleep(1000);
        const byName = pssByName();
        const anon = {};
        for (const p of processTree(driver.proc.pid, home.dir)) if (!p.name.startsWith('WebKitWebDriver')) anon[p.name] = (anon[p.name] ?? 0) + anonKiB(p.pid);
        taken.push({ byName, total: pss(byName), anon, anonTotal: Object.values(anon).reduce((sum, kib) => sum + kib, 0) });
      }
      taken.sort((a, b) => a.total - b.total);
      return { ...taken[0], highest: taken[taken.length - 1].total };
    };
    return {
      faults: faultsNow(),
      faultsNow,
      pss,
      pssByName,
      settledPss,
      readyMs: ready.value.at - spawnedAt,
      pageMs: ready.value.sincePageStart,
      drawnMs: ready.value.drawnAfterKnownMs,
      traffic: ready.value.traffic,
      call: (name, ...args) =>
        step(`page: ${name}`, CALL_LIMIT_S, async () => {
          const got = await runAsync(name, args);
          if (got.error) throw new Error(`${name}: ${got.error}`);
          return got.value;
        }),
      run,
      runAsyncBody: (body) => session.executeAsync(body, []),
      close: () =>
        cleanUp('vault bench: closing the app', CLOSE_LIMIT_S, async () => {
          await session.delete();
          await driver.stop();
          removeDir(home.dir);
        }),
    };
  } catch (err) {
    await session?.delete();
    await driver.stop();
    removeDir(home.dir);
    throw new Error(`${err.message}\n${driver.output.slice(-3000)}`);
  }
}

/**
 * The same opens in memory inside the session's web view: cold, warm three times, stale. An open that
 * fails or runs past its call's limit, or the deadline, ends the baseline; what it measured stays,
 * and `stopped` says why the rest is missing.
 */
async function memoryBaseline(session) {
  const memory = { cold: NaN, warm: [], stale: NaN, copy: null, stopped: null };
  const end = Date.now() + MEMORY_DEADLINE_S * 1000;
  let doing = 'copying the files';
  try {
    memory.copy = await session.call('memoryPrepare');
    for (const kind of MEMORY_OPENS) {
      doing = `the ${kind} open`;
      if (Date.now() > end) throw new Error(`the deadline of ${MEMORY_DEADLINE_S} s had passed`);
      const { ms } = await session.call('memoryOpen', kind);
      if (kind === 'warm') memory.warm.push(ms);
      else memory[kind] = ms;
    }
    await session.call('memoryRelease');
  } catch (err) {
    memory.stopped = `${doing}: ${String(err?.message ?? err).split('\n')[0]}`;
  }
  return memory;
}

// Writes what the page owes (the snapshot an open made) before the launch ends.
async function flush(launch) {
  await launch.runAsyncBody('const done = arguments[arguments.length - 1]; window.__pernokaFlush().then(() => done(true), () => done(false));');
}

const fmt = (v, unit = 'ms') => (Number.isFinite(v) ? `${v >= 100 ? v.toFixed(0) : v.toFixed(1)} ${unit}` : 'n/a');
const row = (label, value, note = '') => console.log(`${label.padEnd(46)}${String(value).padStart(12)}${note ? `  ${note}` : ''}`);
const ratio = (label, value, base, goal) =>
  row(`ratio ${label}`, Number.isFinite(value / base) ? `${(value / base).toFixed(2)}×` : 'n/a', goal ? `(goal ${goal})` : '');
const requests = (traffic) =>
  Object.entries(traffic.byCommand)
    .sort((a, b) => b[1] - a[1])
    .map(([command, n]) => `${command} ${n}`)
    .join(', ');

async function main() {
  const why = driverBenchMissing(binary);
  if (why) {
    console.log(`vault bench: cannot measure: ${why}`);
    process.exit(1);
  }
  const work = mkdtempSync(join(tmpdir(), 'pernoka-vault-bench-'));
  const vault = join(work, 'Заметки');
  try {
    const { generateVault } = await loadCorpus();
    const { notes } = generateVault();
    const { bytes, folders } = writeVault(notes, vault);
    const pageScript = await bundleScript('bench/app/vault-page.mjs', 'pernoka_vault_bench');
    row('corpus', `${notes.length} notes`, `${(bytes / 1e6).toFixed(1)} MB in ${folders} folders`);

    const fts = [];
    for (let i = 0; i < RUNS; i++) fts.push(fts5Build(vault).build);
    row(`FTS5 indexing the files (median of ${RUNS})`, fmt(median(fts)));

    const cold = [];
    const warm = [];
    const stale = [];
    const page = { cold: [], warm: [], stale: [] };
    const faults = { web: [], host: [] };
    const drawn = { cold: [], warm: [], stale: [] };
    let coldTraffic, warmTraffic, staleTraffic, session;
    for (let i = 0; i < RUNS; i++) {
      rmSync(join(vault, '.pernoka'), { recursive: true, force: true });
      const c = await launch(vault, notes.length, pageScript, 'cold');
      cold.push(c.readyMs);
      page.cold.push(c.pageMs);
      drawn.cold.push(c.drawnMs);
      coldTraffic = c.traffic;
      // The snapshot is written after the open: it is on disk once the page flushes.
      await step('writing the snapshot after a cold open', CALL_LIMIT_S, () => flush(c));
      await c.close();

      const w = await launch(vault, notes.length, pageScript, 'warm');
      warm.push(w.readyMs);
      page.warm.push(w.pageMs);
      faults.web.push(w.faults.web);
      faults.host.push(w.faults.host);
      drawn.warm.push(w.drawnMs);
      warmTraffic = w.traffic;
      if (i === RUNS - 1) session = w;
      else await w.close();

      if (i < RUNS - 1) {
        const changed = join(vault, notes[17 + i].path);
        writeFileSync(changed, `${readFileSync(changed, 'utf8')}\nправка снаружи ${i}\n`);
        const s = await launch(vault, notes.length, pageScript, 'stale');
        stale.push(s.readyMs);
        page.stale.push(s.pageMs);
        drawn.stale.push(s.drawnMs);
        staleTraffic = s.traffic;
        await step('writing the snapshot after a stale open', CALL_LIMIT_S, () => flush(s));
        await s.close();
      }
    }

    // One warm session: the first search, saves, the snapshot write, and the in-memory opens.
    // A word of one of the notes' bodies, so that the search finds something.
    const word = notes[123].text.split('\n').slice(6).join(' ').match(/\p{L}{5,}/u)?.[0] ?? 'заметка';
    const search = await session.call('firstSearch', word);
    await session.call('settle');
    const vaultMemory = await session.settledPss();
    const { byName: vaultByName, total: vaultPss } = vaultMemory;
    const paths = notes.filter((_, at) => at % 53 === 0).map((note) => note.path);
    // Each save is followed by the host's writes a save needs, alone, on other notes than the saves
    // wrote (their first write each): the two see the same load of the machine.
    const floorPaths = notes.filter((_, at) => at % 47 === 5).map((note) => note.path);
    const saved = await session.call('saves', paths, SAVES, floorPaths);
    const floor = { ms: saved.floor };
    // One note saved again and again, as typing does: its put is queued already, only the note is written.
    const again = await session.call('saves', [notes[4321].path], SAVES_AGAIN);
    const persisted = await session.call('persist');
    const faultsBeforeMemory = session.faultsNow().web.faults;
    const memory = SESSION_ONLY ? { cold: NaN, warm: [], stale: NaN, copy: null, stopped: null } : await memoryBaseline(session);
    const memoryFaults = session.faultsNow().web.faults - faultsBeforeMemory;
    await session.close();

    if (!SESSION_ONLY) {
      const changed = join(vault, notes[3].path);
      writeFileSync(changed, `${readFileSync(changed, 'utf8')}\nещё правка\n`);
      const s = await launch(vault, notes.length, pageScript, 'stale');
      stale.push(s.readyMs);
      page.stale.push(s.pageMs);
      drawn.stale.push(s.drawnMs);
      staleTraffic = s.traffic;
      await s.close();
    }

    // The same app over an empty vault, settled the same way: what the vault's notes add to it.
    const empty = join(work, 'Пусто');
    mkdirSync(empty, { recursive: true });
    const e = await launch(empty, 0, pageScript, 'empty vault');
    await e.call('settle');
    const emptyMemory = await e.settledPss();
    const { byName: emptyByName, total: emptyPss } = emptyMemory;
    await e.close();

    const ftsMs = median(fts);
    const memWarm = median(memory.warm);
    console.log('');
    row(`open cold, launch → list (median of ${RUNS})`, fmt(median(cold)));
    row(`open warm, launch → list (median of ${RUNS})`, fmt(median(warm)));
    row(`open stale, one note changed (median of ${RUNS})`, fmt(median(stale)));
    row('  of which page start → list: cold', fmt(median(page.cold)));
    row('  of which page start → list: warm', fmt(median(page.warm)));
    row('  of which page start → list: stale', fmt(median(page.stale)));
    row('  of which notes known → rows painted', `${fmt(median(drawn.cold))} / ${fmt(median(drawn.warm))}`, 'cold / warm');
    if (memory.copy) {
      const { readMs, statMs, copyMs } = memory.copy;
      row('in memory: the files copied in first', fmt(readMs + statMs + copyMs), `read ${fmt(readMs)}, times ${fmt(statMs)}, copied ${fmt(copyMs)}; not part of the opens`);
    }
    row('in memory: open cold', fmt(memory.cold));
    row(`in memory: open warm (median of ${memory.warm.length})`, fmt(memWarm));
    row('in memory: open stale', fmt(memory.stale));
    if (memory.stopped) row('in memory: stopped', '', `${memory.stopped}; the figures above it were taken`);
    ratio('open cold / FTS5 indexing', median(cold), ftsMs, '≤ 2.0×');
    ratio('open warm / in-memory warm open', median(warm), memWarm, '≤ 1.5×, and ≤ 2000 ms');
    row('open stale − open warm', fmt(median(stale) - median(warm)), '(goal ≤ 500 ms)');
    ratio('in-memory cold open / FTS5 indexing', memory.cold, ftsMs);
    const perFolder = 2 * folders;
    // The machine's price of memory, beside the opens: a fresh page costs the web view this much the
    // first time it is written, so the time of every large heap follows the machine as much as the page.
    const pageMicros = freshPageMicros();
    const warmFaults = (side) => median(faults[side].map((f) => f.faults));
    const warmSystem = (side) => median(faults[side].map((f) => f.systemMs));
    row('machine: first write to a fresh page', fmt(pageMicros, 'µs'), 'per 4 KiB page, median of 3 processes');
    for (const [side, name] of [['web', 'web view'], ['host', 'host']]) {
      const n = warmFaults(side);
      row(`  page faults until the list, warm open: ${name}`, `${Math.round(n / 1000)}k`, `≈ ${fmt((n * pageMicros) / 1000)} at that price; system time ${fmt(warmSystem(side))} (all threads)`);
    }
    if (!SESSION_ONLY) {
      row('  page faults of the web view, in-memory opens', `${Math.round(memoryFaults / 1000)}k`, `the 5 opens and their set-up, ≈ ${fmt((memoryFaults * pageMicros) / 1000)} at that price`);
    }
    row('bridge requests, cold open', coldTraffic.sent, `(goal ≤ ${perFolder} + a constant) ${requests(coldTraffic)}`);
    row('bridge requests, warm open', warmTraffic.sent, requests(warmTraffic));
    if (staleTraffic) row('bridge requests, stale open', staleTraffic.sent, requests(staleTraffic));
    row('bridge requests per save (max)', Math.max(...saved.requests), `(goal ≤ 3) median ${median(saved.requests)}`);
    row(`save settled p50 (${SAVES} saves)`, fmt(quantile(saved.ms, 0.5)));
    const floorP95 = quantile(floor.ms, 0.95);
    row(`save settled p95 (${SAVES} saves)`, fmt(quantile(saved.ms, 0.95)), '(goal ≤ 16 ms)');
    row('  host writes a save needs, alone: p50 / p95', `${fmt(quantile(floor.ms, 0.5))} / ${fmt(floorP95)}`, 'the note and the change queue written atomically, side by side, after each save');
    ratio('save settled p95 / host writes alone p95', quantile(saved.ms, 0.95), floorP95, '≤ 1.5×');
    // The course of the save at the median and of the one at p95: where between the requests the time goes.
    for (const [name, q] of [['p50', 0.5], ['p95', 0.95]]) {
      const byMs = [...saved.timelines].sort((a, b) => a.ms - b.ms);
      const t = byMs[Math.min(byMs.length - 1, Math.floor(q * byMs.length))];
      row(`  course of a save at ${name} (ms from its start)`, `${t.requests.join(', ')}; resolved ${t.saved}, settled ${t.settled}, listed ${t.listed}`);
    }
    row(`  one note saved again: p50 / p95 (${SAVES_AGAIN} saves)`, `${fmt(quantile(again.ms, 0.5))} / ${fmt(quantile(again.ms, 0.95))}`, `its put queued already; requests per save: median ${median(again.requests)}`);
    row('  of which p50: save resolved / list changed', `${fmt(quantile(saved.phases.saved, 0.5))} / ${fmt(quantile(saved.phases.listed, 0.5))}`);
    row('  of which p50: first request → last answer', fmt(quantile(saved.phases.host, 0.5)));
    row('  of which p50 / p95: last answer → settled', `${fmt(quantile(saved.phases.afterHost, 0.5))} / ${fmt(quantile(saved.phases.afterHost, 0.95))}`);
    row('first search after a warm open, typed → results', fmt(search.ms), `(goal ≤ 300 ms) "${word}": ${search.hits} hits`);
    const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
    row(`PSS settled, ${notes.length} notes (app processes)`, mib(vaultPss), `lowest of 5 samples a second apart (highest ${mib(vaultMemory.highest)})`);
    row('  of which by process', vaultByName.map(([name, kib]) => `${name} ${mib(kib)}`).join(', '));
    row('PSS settled, empty vault (app processes)', mib(emptyPss), `lowest of 5 (highest ${mib(emptyMemory.highest)})`);
    row('  of which by process', emptyByName.map(([name, kib]) => `${name} ${mib(kib)}`).join(', '));
    ratio('PSS vault / empty vault', vaultPss, emptyPss, '≤ 1.6×');
    // The share of the libraries in a PSS moves with the other processes on the machine that map them;
    // the anonymous pages are the processes' own heaps.
    const anonRow = (m) => Object.entries(m.anon).map(([name, kib]) => `${name} ${mib(kib)}`).join(', ');
    row('  anonymous pages of it: vault', mib(vaultMemory.anonTotal), anonRow(vaultMemory));
    row('  anonymous pages of it: empty vault', mib(emptyMemory.anonTotal), anonRow(emptyMemory));
    ratio('anonymous pages vault / empty vault', vaultMemory.anonTotal, emptyMemory.anonTotal);
    row('snapshot write', fmt(persisted.ms), `${(persisted.bytes / 1e6).toFixed(1)} MB`);
    row('longest main-thread task during the snapshot write', fmt(persisted.longestTaskMs), `(goal ≤ 50 ms) next: ${persisted.nextLongestMs.map((v) => fmt(v)).join(', ')}`);
    console.log(
      `goals: cold ${(median(cold) / ftsMs).toFixed(2)}× FTS5 (≤ 2.0), warm ${Number.isFinite(memWarm) ? (median(warm) / memWarm).toFixed(2) : 'n/a'}× memory (≤ 1.5) and ${Math.round(median(warm))} ms (≤ 2000), ` +
        `stale +${Math.round(median(stale) - median(warm))} ms (≤ 500), save p95 ${quantile(saved.ms, 0.95).toFixed(1)} ms (≤ 16), ` +
        `search ${Math.round(search.ms)} ms (≤ 300), persist task ${Math.round(persisted.longestTaskMs)} ms (≤ 50), ` +
        `save p95 ${(quantile(saved.ms, 0.95) / floorP95).toFixed(2)}× host writes alone (≤ 1.5), PSS ${(vaultPss / emptyPss).toFixed(2)}× empty vault (≤ 1.6)`,
    );
  } finally {
    removeDir(work);
  }
}

deadline('vault bench', RUN_LIMIT_S);
main().then(
  () => process.exit(0),
  (err) => {
    console.error(`vault bench: could not measure: ${err.stack ?? err}`);
    process.exit(1);
  },
);
