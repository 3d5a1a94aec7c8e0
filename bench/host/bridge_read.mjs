// The bridge's raw read path in the real app: read_file of 1, 16 and 64 MiB and read_files of a
// batch of notes, each against reading the same bytes directly from disk in the same run; large
// files as the page reads them (asset-scheme ranges, as bytes and as text decoded on arrival, the
// tuning in use beside the earlier one) against a direct read and the page's own decode; the
// round trip of an empty command and of a stat with and without a running CSS animation (the
// kit's spinner); and how long the main thread's commands wait while a 64 MiB answer leaves and a
// 200 MiB body arrives.
// Prints figures and ratios; exits non-zero only when it could not measure. Run under Xvfb and a
// D-Bus session:
//
//   xvfb-run -a dbus-run-session -- node bench/host/bridge_read.mjs [BUILD_DIR]
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { bundleScript } from '../../tests/lib/bundle.mjs';
import { measureInApp, median, openVault } from './lib/app-bench.mjs';

const ms = (v) => `${v.toFixed(2)} ms`;

// Best of a few direct reads: the floor the bridge is measured against.
function direct(paths, rounds) {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    for (const p of paths) readFileSync(p);
    times.push(performance.now() - t0);
  }
  return median(times);
}

// In the page: `rounds` times the whole call, answer read to its last byte.
async function pageTimes(app, command, args, rounds) {
  const got = await app.runAsync(
    async (cmd, a, n) => {
      const times = [];
      let bytes = 0;
      for (let i = 0; i < n; i++) {
        const t0 = performance.now();
        const r = await fetch('ipc://localhost/' + encodeURIComponent(cmd), {
          method: 'POST',
          headers: { 'content-type': 'application/json' },
          body: JSON.stringify(a),
        });
        bytes = (await r.arrayBuffer()).byteLength;
        if (!r.ok) throw new Error(`status ${r.status}`);
        times.push(performance.now() - t0);
      }
      return { times, bytes };
    },
    command,
    args,
    rounds,
  );
  if (got.error) throw new Error(got.error);
  return got.value;
}

// Mean round trip of `count` calls in a row (the page's clock is coarse: one total, divided).
async function roundTrip(app, command, args, count) {
  const got = await app.runAsync(
    async (cmd, a, n) => {
      const body = JSON.stringify(a);
      const url = 'ipc://localhost/' + encodeURIComponent(cmd);
      const t0 = performance.now();
      for (let i = 0; i < n; i++) {
        const r = await fetch(url, { method: 'POST', headers: { 'content-type': 'application/json' }, body });
        await r.arrayBuffer();
      }
      return (performance.now() - t0) / n;
    },
    command,
    args,
    count,
  );
  if (got.error) throw new Error(got.error);
  return got.value;
}

const spinner = (on) =>
  on
    ? () => {
        const d = document.createElement('div');
        d.id = 'bench-spinner';
        d.className = 'p-spinner';
        d.style.cssText = 'position:fixed;left:12px;bottom:12px;z-index:2147483647';
        d.innerHTML =
          '<svg class="p-spinner__svg" width="20" height="20" viewBox="0 0 20 20"><circle class="p-spinner__track" cx="10" cy="10" r="8"/><circle class="p-spinner__head" cx="10" cy="10" r="8" stroke-dasharray="16 60"/></svg>';
        document.body.appendChild(d);
      }
    : () => document.getElementById('bench-spinner')?.remove();

// A large transfer in flight (an answer on its way out or a body on its way in): how long it takes, and how
// long the main thread's empty command waits meanwhile. A string body is sent as JSON; `{ size, fill }` as raw
// bytes made in the page.
async function duringTransfer(app, command, headers, body) {
  const got = await app.runAsync(
    async (cmd, h, b) => {
      const payload = typeof b === 'string' ? b : new Uint8Array(b.size).fill(b.fill);
      let done = false;
      const t0 = performance.now();
      const transfer = fetch('ipc://localhost/' + encodeURIComponent(cmd), { method: 'POST', headers: h, body: payload }).then(
        async (r) => {
          await r.arrayBuffer();
          done = true;
          return performance.now() - t0;
        },
      );
      const waits = [];
      while (!done) {
        const s = performance.now();
        await (await fetch('ipc://localhost/host_os', { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' })).text();
        waits.push(performance.now() - s);
      }
      return { took: await transfer, longest: Math.max(...waits), calls: waits.length };
    },
    command,
    headers,
    body,
  );
  if (got.error) throw new Error(got.error);
  return got.value;
}

await measureInApp('bridge-read-bench-', async (app, base) => {
  const vault = join(base, 'vault');
  mkdirSync(join(vault, 'Notes'), { recursive: true });
  const root = await openVault(app, vault);

  console.log('read_file through the bridge of the real app against a direct read of the same file');
  for (const mib of [1, 16, 64]) {
    const file = join(root, `${mib}.bin`);
    writeFileSync(file, Buffer.alloc(mib << 20, 0x61));
    const rounds = mib >= 64 ? 3 : 5;
    const floor = direct([file], rounds);
    const { times, bytes } = await pageTimes(app, 'plugin:fs|read_file', { path: file }, rounds);
    if (bytes !== mib << 20) throw new Error(`read_file answered ${bytes} bytes`);
    const bridge = median(times);
    console.log(
      `  ${String(mib).padStart(3)} MiB: direct ${ms(floor)} | bridge ${ms(bridge)} (${(bridge / floor).toFixed(1)}x direct, ${(
        (mib * 1000) /
        bridge
      ).toFixed(0)} MiB/s)`,
    );
  }

  // A text like the note index snapshot: JSON with Cyrillic and Latin words, about half its bytes
  // outside ASCII.
  const line = '{"title":"Быпа киса giovap","plain":"Sipy gefjyzti динжяшхя ди ki кыстидувжика Жош меы Yko це zuni сющхин"},\n';
  const textOf = (bytes) => Buffer.from(line.repeat(Math.ceil(bytes / Buffer.byteLength(line)))).subarray(0, bytes);
  const script = await bundleScript('bench/host/lib/bridge-read-page.mjs', 'pernoka_bridge_bench');
  await app.session.execute(`${script}\nwindow.__bridgeBench = pernoka_bridge_bench;`, []);
  const inPage = async (fn, ...args) => {
    const got = await app.runAsync((name, a) => window.__bridgeBench[name](...a), fn, args);
    if (got.error) throw new Error(got.error);
    return got.value;
  };
  const tunings = [
    { label: '4 MiB x 8 (in use)', piece: 4 << 20, inFlight: 8 },
    { label: '8 MiB x 4 (before)', piece: 8 << 20, inFlight: 4 },
  ];
  console.log('large files as the page reads them: asset-scheme ranges against a direct read of the same file');
  for (const mib of [1, 16, 64, 120]) {
    const file = join(root, `text-${mib}.json`);
    const size = mib << 20;
    writeFileSync(file, textOf(size));
    const rounds = mib >= 64 ? 3 : 5;
    const floor = direct([file], rounds);
    for (const t of tunings) {
      const bytes = median(await inPage('bytesInRanges', file, size, rounds, t.piece, t.inFlight));
      const text = await inPage('textInRanges', file, size, rounds, t.piece, t.inFlight);
      const decode = median(text.decodes);
      const read = median(text.times);
      console.log(
        `  ${String(mib).padStart(3)} MiB, ${t.label}: direct ${ms(floor)} | bytes ${ms(bytes)} (${(bytes / floor).toFixed(1)}x direct, ${((mib * 1000) / bytes).toFixed(0)} MiB/s)` +
          ` | text ${ms(read)} against bytes + the page's decode ${ms(bytes + decode)} (decode alone ${ms(decode)}; ${(read / (floor + decode)).toFixed(1)}x direct + decode)`,
      );
    }
  }

  const notes = [];
  for (let i = 0; i < 1000; i++) {
    const p = join(root, 'Notes', `note-${i}.md`);
    writeFileSync(p, `# Note ${i}\n\n${'word '.repeat(1000)}\n`);
    notes.push(p);
  }
  const floor = direct(notes, 5);
  const batch = median((await pageTimes(app, 'plugin:fs|read_files', { paths: notes }, 5)).times);
  console.log(
    `  read_files of 1,000 notes of 5 KB: direct ${ms(floor)} | bridge ${ms(batch)} (${(batch / floor).toFixed(1)}x direct)`,
  );
  const tree = median((await pageTimes(app, 'plugin:fs|read_tree', { path: root }, 5)).times);
  console.log(`  read_tree of the same vault (1,000 notes and 3 files): ${ms(tree)}`);

  console.log('round trips, mean of 500 in a row, without and with the spinner animating');
  const stat = { path: notes[0] };
  for (const on of [false, true, false]) {
    await app.run(spinner(on));
    await new Promise((r) => setTimeout(r, 300));
    const empty = await roundTrip(app, 'host_os', {}, 500);
    const task = await roundTrip(app, 'vault_root', {}, 500);
    const st = await roundTrip(app, 'plugin:fs|stat', stat, 500);
    console.log(
      `  ${on ? 'spinner   ' : 'no spinner'}: host_os ${ms(empty)} | vault_root ${ms(task)} | stat ${ms(st)}`,
    );
  }

  // A 64 MiB answer on its way out, then a 200 MiB body on its way in.
  const out = await duringTransfer(app, 'plugin:fs|read_file', { 'content-type': 'application/json' }, JSON.stringify({ path: join(root, '64.bin') }));
  console.log(`a 64 MiB answer read in ${ms(out.took)}; meanwhile ${out.calls} host_os calls, the longest ${ms(out.longest)}`);

  const during = await duringTransfer(
    app,
    'vault_write_atomic',
    { 'content-type': 'application/octet-stream', 'x-vault-path': 'big.bin' },
    { size: 200 << 20, fill: 0x62 },
  );
  console.log(
    `a 200 MiB raw body written in ${ms(during.took)}; meanwhile ${during.calls} host_os calls, the longest ${ms(during.longest)}`,
  );
});
