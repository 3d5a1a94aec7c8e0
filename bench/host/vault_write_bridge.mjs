// vault_write_atomic of 1 KB and 1 MB through the whole bridge of the real app (the page's fetch
// over ipc:, the host's transport, the dispatcher, the write, the answer back in the page), against
// the floor of an atomic write measured in the same run on the same disk: write a temporary file,
// fsync it, rename it over the target, fsync the folder. Prints figures and ratios; exits non-zero
// only when it could not measure. Run under Xvfb and a D-Bus session:
//
//   xvfb-run -a dbus-run-session -- node bench/host/vault_write_bridge.mjs [BUILD_DIR] [ROUNDS]
import { closeSync, fsyncSync, mkdirSync, openSync, renameSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import { measureInApp, median, openVault } from './lib/app-bench.mjs';

const ROUNDS = Math.max(5, Number(process.argv[3] ?? 100));

function floorWrites(folder, size, rounds) {
  const bytes = Buffer.alloc(size, 120);
  const dir = openSync(folder, 'r');
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const t0 = performance.now();
    const temp = join(folder, `.note.md.${i}.tmp`);
    const fd = openSync(temp, 'wx');
    writeSync(fd, bytes);
    fsyncSync(fd);
    closeSync(fd);
    renameSync(temp, join(folder, 'note.md'));
    fsyncSync(dir);
    times.push(performance.now() - t0);
  }
  closeSync(dir);
  return times;
}

await measureInApp('vault-bridge-bench-', async (app, base) => {
  mkdirSync(join(base, 'floor'));
  mkdirSync(join(base, 'vault'));
  await openVault(app, join(base, 'vault'));
  console.log(`vault_write_atomic through the bridge of the real app, median of ${ROUNDS} rounds`);
  for (const size of [1024, 1024 * 1024]) {
    const floor = median(floorWrites(join(base, 'floor'), size, ROUNDS));
    const got = await app.runAsync(
      async (n, rounds) => {
        const body = new Uint8Array(n).fill(120);
        const times = [];
        for (let i = 0; i < rounds; i++) {
          const t0 = performance.now();
          const r = await fetch('ipc://localhost/vault_write_atomic', {
            method: 'POST',
            headers: { 'content-type': 'application/octet-stream', 'x-vault-path': 'Notes%2Fnote.md' },
            body,
          });
          await r.text();
          if (!r.ok) throw new Error(`status ${r.status}`);
          times.push(performance.now() - t0);
        }
        return times;
      },
      size,
      ROUNDS,
    );
    if (got.error) throw new Error(got.error);
    const bridge = median(got.value);
    console.log(
      `  ${String(size).padStart(7)} bytes: floor ${floor.toFixed(2)} ms | whole bridge ${bridge.toFixed(2)} ms (${(bridge / floor).toFixed(2)}x floor)`,
    );
  }
});
