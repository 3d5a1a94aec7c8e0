// A large vault file (126 MiB, the note index snapshot of a 10,000-note vault) written from the page
// of the real app two ways, alternating in the same run: as one body of vault_write_atomic (the
// baseline) and in 4 MiB parts through the page's staged write (vault_write_begin, _part, _finish),
// the page making each part while the one before travels. For each: the whole write, the longest
// stretch the page's thread was held (the gap between message-channel turns; goal ≤ 50 ms) and the
// longest wait of a host_os call meanwhile (the host's main loop). Prints medians and ratios; exits
// non-zero only when it could not measure. Run under Xvfb and a D-Bus session:
//
//   xvfb-run -a dbus-run-session -- node bench/host/vault_write_parts.mjs [BUILD_DIR] [ROUNDS]
import { mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { bundleScript } from '../../tests/lib/bundle.mjs';
import { measureInApp, median, openVault } from './lib/app-bench.mjs';

const ROUNDS = Math.max(1, Number(process.argv[3] ?? 3));
const SIZE = 126 << 20;
const PART = 4 << 20;

// One write in the page, with the thread's beat and a host_os caller running beside it.
async function writeOnce(app, road) {
  const got = await app.runAsync(
    async (how, size, part) => {
      const turn = () =>
        new Promise((resolve) => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => {
            channel.port1.close();
            resolve();
          };
          channel.port2.postMessage(null);
        });
      const whole = how === 'whole' ? new Uint8Array(size).fill(0x62) : null;
      let done = false;
      let held = 0;
      const beat = (async () => {
        let last = performance.now();
        while (!done) {
          await turn();
          const now = performance.now();
          held = Math.max(held, now - last);
          last = now;
        }
      })();
      const waits = [];
      const pinger = (async () => {
        while (!done) {
          const s = performance.now();
          await (await fetch('ipc://localhost/host_os', { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{}' })).text();
          waits.push(performance.now() - s);
        }
      })();
      const t0 = performance.now();
      try {
        if (whole) {
          const r = await fetch('ipc://localhost/vault_write_atomic', {
            method: 'POST',
            headers: { 'content-type': 'application/octet-stream', 'x-vault-path': 'big.json' },
            body: whole,
          });
          if (!r.ok) throw new Error(await r.text());
        } else {
          async function* parts() {
            for (let at = 0; at < size; at += part) yield new Uint8Array(Math.min(part, size - at)).fill(0x62);
          }
          await window.__stagedWrite.writeStaged('big.json', parts());
        }
      } finally {
        done = true;
      }
      const took = performance.now() - t0;
      await beat;
      await pinger;
      return { took, held, longestHostWait: Math.max(...waits), calls: waits.length };
    },
    road,
    SIZE,
    PART,
  );
  if (got.error) throw new Error(got.error);
  return got.value;
}

await measureInApp('vault-write-parts-bench-', async (app, base) => {
  const vault = join(base, 'vault');
  mkdirSync(vault, { recursive: true });
  const root = await openVault(app, vault);
  const script = await bundleScript('packages/app/src/host/staged-write.ts', 'pernoka_staged_write');
  await app.session.execute(`${script}\nwindow.__stagedWrite = pernoka_staged_write;`, []);
  const runs = { whole: [], parts: [] };
  for (let i = 0; i < ROUNDS; i++) {
    for (const road of ['whole', 'parts']) {
      runs[road].push(await writeOnce(app, road));
      if (statSync(join(root, 'big.json')).size !== SIZE) throw new Error(`${road}: the file is not whole`);
    }
  }
  const fig = (road, key) => median(runs[road].map((r) => r[key]));
  console.log(`a ${SIZE >> 20} MiB vault file written from the page of the real app, median of ${ROUNDS}`);
  for (const road of ['whole', 'parts']) {
    const label = road === 'whole' ? 'one body (vault_write_atomic)' : `parts of ${PART >> 20} MiB (staged write)`;
    console.log(
      `  ${label.padEnd(34)} ${fig(road, 'took').toFixed(0).padStart(6)} ms | page held at most ${fig(road, 'held').toFixed(0).padStart(5)} ms | host_os waited at most ${fig(road, 'longestHostWait').toFixed(0).padStart(5)} ms`,
    );
  }
  console.log(
    `  parts / one body: write ${(fig('parts', 'took') / fig('whole', 'took')).toFixed(2)}x, page held ${(fig('parts', 'held') / fig('whole', 'held')).toFixed(2)}x (goal ≤ 50 ms: ${fig('parts', 'held').toFixed(0)} ms), host main loop ${(fig('parts', 'longestHostWait') / fig('whole', 'longestHostWait')).toFixed(2)}x`,
  );
});
