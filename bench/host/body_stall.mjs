// How long a large request body holds the host's main loop: while the page sends a 200 MB body
// (a vault_write_atomic), the bench asks the app for its window's place again and again through the
// test driver; that query is answered by the host process's main loop (the web view's owner) without
// the page, so the longest answer is the stall a user feels: the window neither repaints nor takes
// input meanwhile. The same queries without the body, in the same run, are the baseline. Goal: the
// longest answer during the body within 100 ms. Prints figures and ratios; exits non-zero only when
// it could not measure. Run under Xvfb and a D-Bus session:
//
//   xvfb-run -a dbus-run-session -- node bench/host/body_stall.mjs [BUILD_DIR] [ROUNDS]
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { measureInApp, median, openVault } from './lib/app-bench.mjs';

const ROUNDS = Math.max(1, Number(process.argv[3] ?? 3));
const BODY_MB = 200;
const GOAL_MS = 100;

// The host main loop's answer times while `busy()` says work goes on.
async function loopAnswers(app, busy) {
  const rect = app.session.path('/window/rect');
  const times = [];
  while (await busy()) {
    for (let i = 0; i < 10; i++) {
      const t0 = performance.now();
      await app.driver.request('GET', rect);
      times.push(performance.now() - t0);
    }
  }
  return times;
}

await measureInApp('body-stall-bench-', async (app, base) => {
  mkdirSync(join(base, 'vault'));
  await openVault(app, join(base, 'vault'));
  console.log(`host main-loop answers while the page sends a ${BODY_MB} MB body, ${ROUNDS} rounds`);
  const worst = [];
  for (let round = 0; round < ROUNDS; round++) {
    const idleEnd = performance.now() + 1500;
    const idle = await loopAnswers(app, async () => performance.now() < idleEnd);
    // The body is made in the page first; the send starts once it exists, and the page says when
    // the answer came.
    await app.run((n) => {
      const body = new Uint8Array(n).fill(97);
      window.__bodyStall = { done: false, error: null, ms: 0 };
      const t0 = performance.now();
      fetch('ipc://localhost/vault_write_atomic', {
        method: 'POST',
        headers: { 'content-type': 'application/octet-stream', 'x-vault-path': 'big.bin' },
        body,
      })
        .then(async (r) => {
          await r.text();
          if (!r.ok) throw new Error(`status ${r.status}`);
        })
        .catch((e) => (window.__bodyStall.error = String(e)))
        .finally(() => Object.assign(window.__bodyStall, { done: true, ms: performance.now() - t0 }));
      return true;
    }, BODY_MB << 20);
    const busy = await loopAnswers(app, async () => !(await app.run(() => window.__bodyStall.done)));
    const sent = await app.run(() => window.__bodyStall);
    if (sent.error) throw new Error(sent.error);
    const idleMax = Math.max(...idle);
    const busyMax = Math.max(...busy);
    worst.push(busyMax);
    console.log(
      `  round ${round + 1}: body written in ${sent.ms.toFixed(0)} ms; longest answer ${busyMax.toFixed(1)} ms ` +
        `(median ${median(busy).toFixed(1)} ms of ${busy.length}) against ${idleMax.toFixed(1)} ms without the body ` +
        `(median ${median(idle).toFixed(1)} ms): ${(busyMax / idleMax).toFixed(1)}x`,
    );
  }
  const got = median(worst);
  console.log(
    `goals: longest host main-loop answer during a ${BODY_MB} MB body ${got.toFixed(0)} ms (goal ${GOAL_MS} ms) ${got <= GOAL_MS ? 'met' : 'missed'}`,
  );
});
