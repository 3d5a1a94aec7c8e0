/**
 * Sync benchmark, against Apache mod_dav on 127.0.0.1 started as the tests start it: a no-op run
 * over the generated 10,000-note vault (time and requests per folder) and the first no-op after a
 * restart, beside a bare PROPFIND of depth infinity; the first upload of 1,000 notes beside the same
 * PUTs by a small client, measured in the same run; what a CRDT log per note would add (bytes,
 * requests, listing time); the line map of 5,000 × 5,000 lines beside filling a table of the same
 * size; and the sync fuzzer over 10,000 actions per target, printing its counts.
 * Through the controller's scheduling, over the same 10,000 notes: a saved edit until it is on the
 * server's disk, beside the 5 s debounce plus one run measured in the same run; and the main-thread
 * time (the event loop's active time) of a no-op run started by the scheduler, beside that of a bare
 * listing of the whole collection. There the listing is asked for and read in the listing worker,
 * as the page does (here the same worker module in a node worker thread).
 * Goals: the no-op run within 1 s and 2 requests per folder, the first after a restart within 1.5 s,
 * the first upload within 1.5 × the bare PUTs, a saved edit on the target within 6 s, a scheduled
 * no-op run within 50 ms of main-thread time.
 */
import { describe, it } from 'vitest';
import { generateVault } from './corpus';

/* eslint-disable @typescript-eslint/no-explicit-any */
const load = (path: string): Promise<any> => import(/* @vite-ignore */ new URL(path, import.meta.url).href);
const [sync, vault, servers, fuzz, helpers, memory, fuzzTest, appHost, syncOps, listingThread, listingWorker] = await Promise.all([
  load('../packages/app/src/sync/index.ts'),
  load('../packages/app/src/vault/index.ts'),
  load('../packages/app/test/sync/dav-servers.mjs'),
  load('../packages/app/test/sync/fuzz/model.ts'),
  load('../packages/app/test/sync/helpers.ts'),
  load('../packages/app/test/sync/memory-backend.ts'),
  load('../packages/app/test/sync/fuzz/targets.ts'),
  load('../packages/app/test/controller/fake-app-host.ts'),
  load('../packages/app/src/controller/sync-ops.ts'),
  load('../packages/app/test/sync/node-listing-worker.mjs'),
  load('../packages/app/src/sync/listing-worker.ts'),
]);
const { WebDavBackend, lcsLineMap, SyncEngine, ChangeQueue } = sync;
const { MemoryBackend } = memory;
const { MemoryVaultStorage, utf8Encode, toBase64 } = vault;

const NOTES = 10_000;
const ms = (start: number) => performance.now() - start;
const fixed = (value: number) => value.toFixed(value < 10 ? 2 : 0);

/** A fetch that counts its requests by method. */
function countingFetch(): { fetch: typeof fetch; counts: Map<string, number>; total: () => number } {
  const counts = new Map<string, number>();
  return {
    counts,
    total: () => [...counts.values()].reduce((sum, n) => sum + n, 0),
    fetch: (input, init) => {
      const method = init?.method ?? 'GET';
      counts.set(method, (counts.get(method) ?? 0) + 1);
      return fetch(input, init);
    },
  };
}

/** The same files as bare PUTs by a small client into a collection of their own (folders made once). */
async function barePuts(server: any, collection: string, files: { path: string; text: string }[]): Promise<number> {
  const auth = `Basic ${toBase64(utf8Encode(`${server.username}:${server.password}`))}`;
  const bare = `${server.baseUrl.replace(/vault\/$/, '')}${collection}`;
  await fetch(`${bare}/`, { method: 'MKCOL', headers: { Authorization: auth } });
  const folders = new Set<string>();
  const start = performance.now();
  for (const file of files) {
    const segments = file.path.split('/');
    for (let i = 1; i < segments.length; i++) {
      const folder = segments.slice(0, i).map(encodeURIComponent).join('/');
      if (folders.has(folder)) continue;
      folders.add(folder);
      await (await fetch(`${bare}/${folder}/`, { method: 'MKCOL', headers: { Authorization: auth } })).arrayBuffer();
    }
    const answer = await fetch(`${bare}/${segments.map(encodeURIComponent).join('/')}`, { method: 'PUT', headers: { Authorization: auth }, body: file.text });
    await answer.arrayBuffer();
  }
  return ms(start);
}

const folderCount = (paths: string[]) => new Set(paths.map((path) => path.split('/').slice(0, -1).join('/'))).size;

it('no-op runs over the 10k vault against a local Apache mod_dav, and the first after a restart', async () => {
  const { notes } = generateVault({ notes: NOTES });
  const server = await servers.startApache();
  try {
    const storage = new MemoryVaultStorage();
    for (const note of notes) storage.writeSync(note.path, utf8Encode(note.text));
    const counted = countingFetch();
    const connect = () => new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password, fetch: counted.fetch });
    const engine = new SyncEngine(new helpers.TestVault(storage), connect(), { deviceName: 'bench', queue: new ChangeQueue(storage) });
    let start = performance.now();
    const first = await engine.sync();
    const firstMs = ms(start);
    // The run after the upload finds every file unchanged and notes so; later runs know it.
    await engine.sync();
    counted.counts.clear();
    start = performance.now();
    const steady = await engine.sync();
    const noOpMs = ms(start);
    const requests = counted.total();
    const folders = folderCount(notes.map((note) => note.path)) + 1;
    // A restart: a new engine and backend over the same vault, its state read from the file.
    counted.counts.clear();
    const restarted = new SyncEngine(new helpers.TestVault(storage), connect(), { deviceName: 'bench', queue: new ChangeQueue(storage) });
    start = performance.now();
    const afterRestart = await restarted.sync();
    const restartMs = ms(start);
    const restartRequests = counted.total();
    const auth = `Basic ${toBase64(utf8Encode(`${server.username}:${server.password}`))}`;
    start = performance.now();
    await (await fetch(server.baseUrl, { method: 'PROPFIND', headers: { Authorization: auth, Depth: 'infinity' } })).text();
    const bareListMs = ms(start);
    console.log(`sync: first sync of ${NOTES} notes ${fixed(firstMs)} ms (pushed ${first.pushed}, ${first.state})`);
    console.log(`sync: no-op run ${fixed(noOpMs)} ms (${steady.state}, pushed ${steady.pushed}, pulled ${steady.pulled}), ${requests} requests for ${folders} folders (${(requests / folders).toFixed(2)} per folder); bare PROPFIND ${fixed(bareListMs)} ms; ratio ${(noOpMs / bareListMs).toFixed(2)}`);
    console.log(`sync: first no-op run after a restart ${fixed(restartMs)} ms (${afterRestart.state}, pulled ${afterRestart.pulled}), ${restartRequests} requests; ratio to bare PROPFIND ${(restartMs / bareListMs).toFixed(2)}`);
    console.log(`goals: no-op run ≤ 1000 ms: ${noOpMs <= 1000 ? 'met' : 'missed'} (${fixed(noOpMs)} ms); ≤ 2 requests per folder: ${requests <= 2 * folders ? 'met' : 'missed'}; first no-op after a restart ≤ 1500 ms: ${restartMs <= 1500 ? 'met' : 'missed'} (${fixed(restartMs)} ms)`);
  } finally {
    await server.stop();
  }
});

/** The event loop's busy time: node's `performance` has it, the DOM's type does not. */
interface LoopUse {
  active: number;
}
const loopUse = (before?: LoopUse): LoopUse =>
  (performance as unknown as { eventLoopUtilization(before?: LoopUse): LoopUse }).eventLoopUtilization(before);

const { readFileSync } = await load('node:fs');
/**
 * The CPU time the main thread ran, in milliseconds (Linux: the thread's schedstat), or null. On a
 * loaded machine the event loop's active time also counts the time the thread waited for a core.
 */
function mainThreadCpuMs(): number | null {
  try {
    return Number(String(readFileSync(`/proc/self/task/${process.pid}/schedstat`, 'utf8')).split(' ')[0]) / 1e6;
  } catch {
    return null;
  }
}

/** The main thread's active time (event loop) and CPU time of `work`. */
async function mainThreadTime(work: () => Promise<unknown>): Promise<{ active: number; cpu: number | null }> {
  const before = loopUse();
  const cpuBefore = mainThreadCpuMs();
  await work();
  const cpuAfter = mainThreadCpuMs();
  return { active: loopUse(before).active, cpu: cpuBefore === null || cpuAfter === null ? null : cpuAfter - cpuBefore };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Polls until `done` answers true; fails with `what` after `limitMs`. */
async function until(done: () => boolean, what: string, limitMs: number): Promise<void> {
  const end = performance.now() + limitMs;
  while (!done()) {
    if (performance.now() > end) throw new Error(`${what}: not within ${limitMs} ms`);
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

it('through the scheduler: a saved edit on the target, and the main-thread time of a no-op run over 10k notes', async () => {
  const { notes } = generateVault({ notes: NOTES });
  const server = await servers.startApache();
  const files: Record<string, string> = Object.fromEntries(notes.map((note: { path: string; text: string }) => [note.path, note.text]));
  const storage = new MemoryVaultStorage({ files });
  const host = appHost.fakeAppHost({ prefs: { onboarded: true }, vaults: { local: storage } });
  const { controller } = appHost.makeController(host, {
    now: () => Date.now(),
    store: { renameDelayMs: 0 },
    seams: (c: any) => ({ sync: new syncOps.SyncOps(syncOps.syncContextOf(c)) }),
  });
  const listing = await listingThread.startListingThread();
  try {
    let start = performance.now();
    await controller.boot();
    console.log(`sync: boot ${fixed(ms(start))} ms, ${controller.getState().notes.length} notes`);
    start = performance.now();
    await controller.attachBackend(
      new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password, listingWorker: listingWorker.listingWorkerOf(() => listing.worker) }),
    );
    const state = () => controller.getState();
    console.log(`sync: attaching WebDAV to ${notes.length} notes uploads them in ${fixed(ms(start))} ms (${state().sync.state})`);
    // The run after the upload finds every file unchanged; from then on runs are no-ops.
    await controller.syncNow({});

    // A saved edit: the 5 s timer, then one run; timed until the server's disk holds the text.
    const path = notes[0].path;
    const marker = `правка для замера ${Date.now()}`;
    const edited = `${files[path]}\n${marker}`;
    start = performance.now();
    await controller.save(path, edited);
    // The save stamps the note's front matter; the edit is there once its line is.
    await until(() => servers.serverFile(server, path)?.includes(marker) === true, 'the saved edit did not reach the server', 20_000);
    const editMs = ms(start);
    await until(() => state().sync.state === 'synced', 'the run after the edit did not settle', 20_000);
    start = performance.now();
    await controller.syncNow({});
    const runMs = ms(start);
    const baseline = syncOps.SYNC_DEBOUNCE_MS + runMs;
    console.log(`sync: saved edit → on the target ${fixed(editMs)} ms; the 5000 ms debounce + one run (${fixed(runMs)} ms, measured now) = ${fixed(baseline)} ms; ratio ${(editMs / baseline).toFixed(2)}`);

    // A no-op run started by the scheduler (coming back online), its main-thread time: the event
    // loop's active time from the start of the run to its end, network waits not counted, and the
    // thread's CPU time. The median of five runs, beside the median of three bare listings.
    const runs: { active: number; cpu: number | null; wall: number }[] = [];
    for (let round = 0; round < 5; round++) {
      controller.setOnline(false);
      const startedAt = state().sync.lastSyncAt;
      start = performance.now();
      const spent = await mainThreadTime(async () => {
        controller.setOnline(true);
        await until(() => state().sync.lastSyncAt !== startedAt && state().sync.state === 'synced', 'the scheduled run did not end', 20_000);
      });
      runs.push({ ...spent, wall: ms(start) });
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
    const auth = `Basic ${toBase64(utf8Encode(`${server.username}:${server.password}`))}`;
    const bare: { active: number; cpu: number | null }[] = [];
    for (let round = 0; round < 3; round++) {
      bare.push(await mainThreadTime(async () => (await fetch(server.baseUrl, { method: 'PROPFIND', headers: { Authorization: auth, Depth: 'infinity' } })).text()));
    }
    const runActive = median(runs.map((run) => run.active));
    const bareActive = median(bare.map((run) => run.active));
    const cpuKnown = runs.every((run) => run.cpu !== null);
    const runCpu = cpuKnown ? median(runs.map((run) => run.cpu!)) : NaN;
    const bareCpu = cpuKnown ? median(bare.map((run) => run.cpu!)) : NaN;
    console.log(`sync: scheduled no-op run over ${notes.length} notes (median of ${runs.length}): ${fixed(runActive)} ms of main-thread time (event loop active; each run ${runs.map((run) => fixed(run.active)).join(', ')}) in ${fixed(median(runs.map((run) => run.wall)))} ms (${state().sync.state}, pushed ${state().sync.pushed ?? 0}); a bare PROPFIND of the collection read as text: ${fixed(bareActive)} ms; ratio ${(runActive / bareActive).toFixed(2)}`);
    if (cpuKnown) console.log(`sync: the same as the main thread's CPU time: the run ${fixed(runCpu)} ms (each ${runs.map((run) => fixed(run.cpu!)).join(', ')}), the bare PROPFIND ${fixed(bareCpu)} ms; ratio ${(runCpu / bareCpu).toFixed(2)}`);
    console.log(`goals: saved edit on the target ≤ 6000 ms: ${editMs <= 6000 ? 'met' : 'missed'} (${fixed(editMs)} ms); scheduled no-op run ≤ 50 ms of main-thread time: ${runActive <= 50 ? 'met' : 'missed'} (${fixed(runActive)} ms active${cpuKnown ? `, ${fixed(runCpu)} ms CPU` : ''})`);
  } finally {
    controller.dispose();
    await listing.close();
    await server.stop();
  }
}, 1_200_000);

it('first upload of 1,000 notes beside the same PUTs by a small client', async () => {
  const { notes } = generateVault({ notes: 1000, seed: 7 });
  const server = await servers.startApache();
  try {
    const bareFirstMs = await barePuts(server, 'bare-1', notes);
    const storage = new MemoryVaultStorage();
    for (const note of notes) storage.writeSync(note.path, utf8Encode(note.text));
    const counted = countingFetch();
    const backend = new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password, fetch: counted.fetch });
    const engine = new SyncEngine(new helpers.TestVault(storage), backend, { deviceName: 'bench', queue: new ChangeQueue(storage) });
    const start = performance.now();
    const result = await engine.sync();
    const uploadMs = ms(start);
    const bareAfterMs = await barePuts(server, 'bare-2', notes);
    const bareMs = (bareFirstMs + bareAfterMs) / 2;
    const ratio = uploadMs / bareMs;
    console.log(`sync: first upload of 1000 notes ${fixed(uploadMs)} ms (pushed ${result.pushed}, ${result.state}; ${JSON.stringify(Object.fromEntries(counted.counts))}); bare PUTs ${fixed(bareFirstMs)} ms before, ${fixed(bareAfterMs)} ms after; ratio ${ratio.toFixed(2)}`);
    console.log(`goals: first upload ≤ 1.5 × bare PUTs: ${ratio <= 1.5 ? 'met' : 'missed'} (${ratio.toFixed(2)})`);
  } finally {
    await server.stop();
  }
});

it('what a CRDT log per note would add on the 10k vault: bytes, requests, listing time', async () => {
  const { notes } = generateVault({ notes: NOTES });
  const { NoteDoc } = sync;
  let textBytes = 0;
  let logBytes = 0;
  let editBytes = 0;
  const logs: Uint8Array[] = [];
  let start = performance.now();
  for (const note of notes) {
    const doc = NoteDoc.fromMarkdown(note.text, 'bench');
    const state = doc.encodeState();
    textBytes += utf8Encode(note.text).length;
    logBytes += state.length;
    logs.push(state);
    // One small edit, as a later run would push it: the log grows by the edit.
    doc.setText(`${note.text}\nещё строка`);
    editBytes += doc.encodeState().length - state.length;
    doc.destroy();
  }
  const encodeMs = ms(start);
  const server = await servers.startApache();
  try {
    const backend = new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password });
    const auth = `Basic ${toBase64(utf8Encode(`${server.username}:${server.password}`))}`;
    // The notes alone, as a no-op run lists them.
    await fetch(`${server.baseUrl}n/`, { method: 'MKCOL', headers: { Authorization: auth } });
    start = performance.now();
    for (let i = 0; i < notes.length; i++) await fetch(`${server.baseUrl}n/${i}.md`, { method: 'PUT', headers: { Authorization: auth }, body: notes[i].text });
    const notesPutMs = ms(start);
    let listing = await backend.list();
    start = performance.now();
    listing = await backend.list();
    const listNotesMs = ms(start);
    const entries = listing.length;
    for (const folder of ['.pernoka', '.pernoka/crdt']) await fetch(`${server.baseUrl}${folder}/`, { method: 'MKCOL', headers: { Authorization: auth } });
    start = performance.now();
    for (let i = 0; i < logs.length; i++) await fetch(`${server.baseUrl}.pernoka/crdt/${i}.bin`, { method: 'PUT', headers: { Authorization: auth }, body: logs[i] as Uint8Array<ArrayBuffer> });
    const logsPutMs = ms(start);
    await backend.list();
    start = performance.now();
    listing = await backend.list();
    const listBothMs = ms(start);
    const mb = (bytes: number) => (bytes / 1e6).toFixed(1);
    console.log(`sync: CRDT logs of ${NOTES} notes: ${mb(logBytes)} MB beside ${mb(textBytes)} MB of text (ratio ${(logBytes / textBytes).toFixed(2)}), encoded in ${fixed(encodeMs)} ms; one small edit adds ${(editBytes / NOTES).toFixed(0)} bytes per log`);
    console.log(`sync: first upload with logs: ${NOTES * 2} PUTs instead of ${NOTES} (${fixed(notesPutMs)} ms notes + ${fixed(logsPutMs)} ms logs, ratio ${((notesPutMs + logsPutMs) / notesPutMs).toFixed(2)}); every pushed note one more PUT per run`);
    console.log(`sync: listing of ${entries} notes ${fixed(listNotesMs)} ms, with their ${listing.length - entries} logs ${fixed(listBothMs)} ms (ratio ${(listBothMs / listNotesMs).toFixed(2)}): every no-op run lists the logs too`);
  } finally {
    await server.stop();
  }
});

it('lcsLineMap at 5,000 × 5,000 lines', () => {
  const a = Array.from({ length: 5000 }, (_, i) => `строка ${i % 1700} ${i % 3}`);
  const b = a.map((line, i) => (i % 7 === 0 ? `${line} правка` : line));
  const before = process.memoryUsage().arrayBuffers;
  let start = performance.now();
  const map = lcsLineMap(a, b);
  const lcsMs = ms(start);
  const tableBytes = 5001 * 5001 * 4;
  start = performance.now();
  const table = new Uint32Array(5001 * 5001);
  for (let i = 0; i < table.length; i++) table[i] = i;
  const fillMs = ms(start);
  const peak = Math.max(process.memoryUsage().arrayBuffers - before, tableBytes);
  console.log(
    `sync: lcsLineMap 5000 × 5000 ${fixed(lcsMs)} ms (${map.filter((j: number) => j >= 0).length} lines matched), table ${(tableBytes / 1e6).toFixed(0)} MB (≥ ${(peak / 1e6).toFixed(0)} MB of buffers); filling the same table ${fixed(fillMs)} ms; ratio ${(lcsMs / fillMs).toFixed(2)}`,
  );
});

describe('the sync fuzzer over 10,000 actions per target', () => {
  const run = async (name: string, target: () => any) => {
    const start = performance.now();
    const report = await fuzz.runFuzz({ seed: 2026, actions: 10_000, quietEvery: 100, target, targetName: name });
    console.log(`sync: fuzzer over ${name}: ${report.actions} actions in ${fixed(ms(start))} ms, all invariants held: ${JSON.stringify(report)}`);
  };
  it('the memory target', () => run('the memory target', () => { const shared = new MemoryBackend(); return () => shared; }), 3_600_000);
  it('the folder target', () => run('the folder target', fuzzTest.folderTarget), 3_600_000);
  for (const [name, start] of [['Apache mod_dav', 'startApache'], ['nginx DAV', 'startNginx']] as const) {
    it(name, async () => {
      const server = await servers[start]();
      try {
        await run(name, () => fuzzTest.davTarget(server, 'fuzz-bench'));
      } finally {
        await server.stop();
      }
    }, 3_600_000);
  }
});
