/**
 * Sync benchmark: a first sync of the generated 10,000-note vault into an empty Apache mod_dav
 * server on 127.0.0.1 and a no-op sync of it, beside the bare requests the same files cost (one PUT
 * each, one PROPFIND of depth infinity) measured in the same run; the line map of 5,000 × 5,000
 * lines (time and memory) beside filling a table of the same size; and the sync fuzzer over 10,000
 * actions. Goal: the no-op sync within 1 s.
 */
import { it } from 'vitest';
import { generateVault } from './corpus';

/* eslint-disable @typescript-eslint/no-explicit-any */
const load = (path: string): Promise<any> => import(/* @vite-ignore */ new URL(path, import.meta.url).href);
const [sync, vault, servers, fuzz, helpers, memory] = await Promise.all([
  load('../packages/app/src/sync/index.ts'),
  load('../packages/app/src/vault/index.ts'),
  load('../packages/app/test/sync/dav-servers.mjs'),
  load('../packages/app/test/sync/fuzz/model.ts'),
  load('../packages/app/test/sync/helpers.ts'),
  load('../packages/app/test/sync/memory-backend.ts'),
]);
const { WebDavBackend, lcsLineMap, SyncEngine, ChangeQueue } = sync;
const { MemoryBackend } = memory;
const { MemoryVaultStorage, utf8Encode, toBase64 } = vault;

const NOTES = 10_000;
const ms = (start: number) => performance.now() - start;
const fixed = (value: number) => value.toFixed(value < 10 ? 2 : 0);

it('first and no-op sync of the 10k vault into a local WebDAV server', async () => {
  const { notes } = generateVault({ notes: NOTES });
  const server = await servers.startApache();
  try {
    const storage = new MemoryVaultStorage();
    for (const note of notes) storage.writeSync(note.path, utf8Encode(note.text));
    const backend = new WebDavBackend({ baseUrl: server.baseUrl, username: server.username, password: server.password });
    const engine = new SyncEngine(new helpers.TestVault(storage), backend, { deviceName: 'bench', queue: new ChangeQueue(storage) });

    let start = performance.now();
    const first = await engine.sync();
    const firstMs = ms(start);
    // The first run after the push reads and hashes every file once; later runs of the engine
    // know the files whose size and time did not change.
    start = performance.now();
    const again = await engine.sync();
    const firstNoOpMs = ms(start);
    start = performance.now();
    const steady = await engine.sync();
    const noOpMs = ms(start);

    // The same files as bare requests: one PUT each into a second collection, one PROPFIND.
    const auth = `Basic ${toBase64(utf8Encode(`${server.username}:${server.password}`))}`;
    const bare = server.baseUrl.replace(/vault\/$/, 'bare');
    await fetch(`${bare}/`, { method: 'MKCOL', headers: { Authorization: auth } });
    const folders = new Set<string>();
    start = performance.now();
    for (const note of notes) {
      const segments = note.path.split('/');
      for (let i = 1; i < segments.length; i++) {
        const folder = segments.slice(0, i).map(encodeURIComponent).join('/');
        if (folders.has(folder)) continue;
        folders.add(folder);
        await fetch(`${bare}/${folder}`, { method: 'MKCOL', headers: { Authorization: auth } });
      }
      const url = `${bare}/${segments.map(encodeURIComponent).join('/')}`;
      await fetch(url, { method: 'PUT', headers: { Authorization: auth }, body: note.text });
    }
    const barePutMs = ms(start);
    start = performance.now();
    const listing = await fetch(`${bare}/`, { method: 'PROPFIND', headers: { Authorization: auth, Depth: 'infinity' } });
    await listing.text();
    const bareListMs = ms(start);

    console.log(`sync: first sync of ${NOTES} notes into Apache mod_dav ${fixed(firstMs)} ms (pushed ${first.pushed}, ${first.state}); bare PUTs ${fixed(barePutMs)} ms; ratio ${(firstMs / barePutMs).toFixed(2)}`);
    console.log(`sync: first no-op sync ${fixed(firstNoOpMs)} ms (pushed ${again.pushed}, pulled ${again.pulled}, every file hashed); bare PROPFIND ${fixed(bareListMs)} ms; ratio ${(firstNoOpMs / bareListMs).toFixed(2)}`);
    console.log(`sync: no-op sync ${fixed(noOpMs)} ms (pushed ${steady.pushed}, pulled ${steady.pulled}); bare PROPFIND ${fixed(bareListMs)} ms; ratio ${(noOpMs / bareListMs).toFixed(2)}`);
    console.log(`goals: no-op sync ≤ 1000 ms: ${noOpMs <= 1000 ? 'met' : 'missed'} (${fixed(noOpMs)} ms)`);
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

it('the sync fuzzer over 10,000 actions', async () => {
  const start = performance.now();
  const report = await fuzz.runFuzz({ seed: 2026, actions: 10_000, quietEvery: 100, target: () => new MemoryBackend() });
  console.log(`sync: fuzzer ${report.actions} actions in ${fixed(ms(start))} ms, all invariants held: ${JSON.stringify(report)}`);
}, 1_800_000);
