// The host foundation's benchmark, against Chromium in --app mode measured in the same run:
// process start to first paint and to shell_ready, bridge round trips (1 KB JSON, 1 MB raw), and
// the proportional memory of the whole process tree after load. Prints figures and ratios; exits
// non-zero only when it could not measure. Run under Xvfb and a D-Bus session (scripts/bench.sh).
//
//   node bench/app/startup.mjs [BUILD_DIR]      BENCH_LAUNCHES=N (default 3) measured launches each
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CHROMIUM, launchApp, launchBrowser } from './lib/launch.mjs';
import { startServer } from './lib/server.mjs';
import { line, mean, median, quantile, single } from './lib/stats.mjs';
import { cleanUp, step } from './lib/steps.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const buildDir = resolve(root, process.argv[2] ?? 'build');
const binary = join(buildDir, 'src/pernoka-desktop-test');
const distDir = join(root, 'dist');
const LAUNCHES = Math.max(1, Number(process.env.BENCH_LAUNCHES ?? 3));
const CALLS = 300; // per size; the host's probe runs as many
const SETTLE_MS = 1000; // after load and shell_ready, before memory is read
const WINDOW = { width: 1280, height: 832 }; // the main window's configured size
const LAUNCH_LIMIT_S = 120; // a launch's first paint, and its round trips
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function missing() {
  if (!existsSync(binary)) return `${binary} is missing (build the host first)`;
  if (!existsSync(join(distDir, 'index.html'))) return `${distDir}/index.html is missing (run npx vite build)`;
  if (!existsSync(CHROMIUM)) return `${CHROMIUM} is missing (apt-get install chromium)`;
  if (!process.env.DISPLAY) return 'no $DISPLAY (run it under xvfb-run, as scripts/bench.sh does)';
  return null;
}

// One launch: start, wait for its figures, let it settle, read its memory, maybe run the round
// trips, end it.
async function measure(start, { roundTrips = false, memory = true } = {}) {
  const launch = start();
  try {
    const paint = await step(`${launch.name}: the first paint`, LAUNCH_LIMIT_S, () => launch.paint());
    const figures = {
      entry: paint.entry - launch.spawnedAt,
      view: paint.view - launch.spawnedAt,
      shown: paint.shown - launch.spawnedAt,
      navigation: paint.timeOrigin - launch.spawnedAt,
      firstPaint: paint.fcp === null ? NaN : paint.timeOrigin + paint.fcp - launch.spawnedAt,
      shellReady: paint.shellReady - launch.spawnedAt,
    };
    if (memory) {
      await sleep(SETTLE_MS);
      figures.pss = launch.memory();
    }
    if (roundTrips) figures.trips = await step(`${launch.name}: the round trips`, LAUNCH_LIMIT_S, () => launch.roundTrips(CALLS));
    return figures;
  } catch (err) {
    throw new Error(`${launch.name}: ${err.message}`);
  } finally {
    await cleanUp(`${launch.name}: ending the launch`, 60, () => launch.end());
  }
}

const ms = (v) => (Number.isFinite(v) ? `${Math.round(v)} ms` : 'n/a');
const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;

function describe(name, i, f) {
  const parts = [`launch ${i + 1} ${name.padEnd(8)}`];
  if (Number.isFinite(f.entry)) parts.push(`entry ${ms(f.entry)}`);
  if (Number.isFinite(f.view)) parts.push(`view created ${ms(f.view)}`);
  parts.push(`navigation ${ms(f.navigation)}`);
  if (Number.isFinite(f.shown)) parts.push(`window shown ${ms(f.shown)}`);
  parts.push(`first paint ${ms(f.firstPaint)}`, `shell_ready ${ms(f.shellReady)}`, `PSS ${mib(f.pss.total)}`);
  return parts.join('  ');
}

function breakdown(pss) {
  return Object.entries(pss.byName)
    .sort((a, b) => b[1] - a[1])
    .map(([name, kib]) => `${name} ${mib(kib)}`)
    .join(', ');
}

async function main() {
  const problem = missing();
  if (problem) {
    console.error(`bench foundation: cannot measure: ${problem}`);
    return 2;
  }
  const probeScript = readFileSync(join(here, 'browser-probe.js'), 'utf8');
  const server = await startServer({ distDir, probeScript });
  const app = () => launchApp(binary);
  const browser = () => launchBrowser(server, WINDOW);
  const runs = { pernoka: [], chromium: [] };
  let trips;
  try {
    console.log(`== foundation: start-up, bridge, memory — pernoka (${binary}) vs ${CHROMIUM} --app, ` +
      `${LAUNCHES} launch(es) each after one warm-up, fresh folders per launch`);
    // The first launch in a new session starts its shared services (a11y bus, portals): a warm-up
    // of each, not counted, so both sides meet the session as a user's desktop has it.
    await measure(app, { memory: false });
    await measure(browser, { memory: false });
    for (let i = 0; i < LAUNCHES; i++) {
      const order = i % 2 === 0 ? ['pernoka', 'chromium'] : ['chromium', 'pernoka'];
      for (const name of order) {
        const f = await measure(name === 'pernoka' ? app : browser, { roundTrips: i === 0 });
        if (f.trips) (trips ??= {})[name] = f.trips;
        runs[name].push(f);
        console.log(describe(name, i, f));
      }
    }
  } finally {
    await server.close();
  }

  const pick = (name, key) => median(runs[name].map((f) => (key === 'pss' ? f.pss.total : f[key])));
  const ratio = (a, b) => a / b;
  // The launch whose memory is the median one, for the breakdown by process.
  const medianLaunch = (name) => [...runs[name]].sort((a, b) => a.pss.total - b.pss.total)[(runs[name].length - 1) >> 1];
  const paintApp = pick('pernoka', 'firstPaint');
  const paintBase = pick('chromium', 'firstPaint');
  const pssApp = pick('pernoka', 'pss');
  const pssBase = pick('chromium', 'pss');
  console.log(`-- medians over ${LAUNCHES} launch(es); round trips: ${CALLS} calls per size after 10 warm-ups, ` +
    'each an echo (the body goes there and back); WebKit clocks the page in whole milliseconds');
  console.log(single('process start → entry (host)', pick('pernoka', 'entry'), 'ms'));
  console.log(single('process start → main view created', pick('pernoka', 'view'), 'ms'));
  console.log(line('process start → navigation', pick('pernoka', 'navigation'), pick('chromium', 'navigation'), 'ms'));
  console.log(single('process start → window shown', pick('pernoka', 'shown'), 'ms'));
  console.log(line('process start → first paint', paintApp, paintBase, 'ms', '≤ 500 ms and ≤ 1.00×'));
  console.log(line('process start → shell_ready', pick('pernoka', 'shellReady'), pick('chromium', 'shellReady'), 'ms'));
  for (const [key, label] of [['json', 'bridge round trip 1 KB JSON'], ['raw', 'bridge round trip 1 MB raw']]) {
    const a = trips.pernoka[key];
    const b = trips.chromium[key];
    console.log(line(`${label} median`, median(a), median(b), 'ms'));
    console.log(line(`${label} p95`, quantile(a, 0.95), quantile(b, 0.95), 'ms'));
    console.log(line(`${label} mean`, mean(a), mean(b), 'ms'));
  }
  console.log(line('PSS after load (process tree)', pssApp / 1024, pssBase / 1024, 'MiB', '≤ 0.60×'));
  console.log(`   pernoka:  ${breakdown(medianLaunch('pernoka').pss)}`);
  console.log(`   chromium: ${breakdown(medianLaunch('chromium').pss)}`);
  const verdict = (ok) => (ok ? 'met' : 'NOT met');
  console.log(
    `goals: first paint ≤ 0.5 s ${verdict(paintApp <= 500)} (${ms(paintApp)}); ` +
      `first paint ≤ 1.0× chromium ${verdict(ratio(paintApp, paintBase) <= 1)} (${ratio(paintApp, paintBase).toFixed(2)}×); ` +
      `PSS ≤ 0.6× chromium ${verdict(ratio(pssApp, pssBase) <= 0.6)} (${ratio(pssApp, pssBase).toFixed(2)}×)`,
  );
  return 0;
}

main().then(
  (code) => process.exit(code),
  (err) => {
    console.error(`bench foundation: cannot measure: ${err.stack ?? err}`);
    process.exit(1);
  },
);
