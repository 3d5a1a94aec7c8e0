// One Argon2id derivation of the vault password (64 MiB, t 3, p 4, hash-wasm) and sealing and
// opening a 1 MB note, in Chromium and in the real app's web view, against Debian's native argon2
// command in the same run. Prints figures and ratios; exits non-zero only when it could not measure.
// Run under Xvfb and a D-Bus session:
//
//   xvfb-run -a dbus-run-session -- node bench/host/crypto_webviews.mjs [BUILD_DIR] [ROUNDS]
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { bundleScript } from '../../tests/lib/bundle.mjs';
import { CHROMIUM, chromiumArgs } from '../../tests/lib/chromium.mjs';
import { App, median, reporting } from './lib/app-bench.mjs';

const ROUNDS = Math.max(3, Number(process.argv[3] ?? 5));
const ms = (v) => `${v.toFixed(1)} ms`;

function native() {
  const times = [];
  for (let i = 0; i <= ROUNDS; i++) {
    const t0 = performance.now();
    execFileSync('argon2', ['saltsaltsaltsalt', '-id', '-t', '3', '-m', '16', '-p', '4', '-l', '32', '-r'], { input: 'пароль хранилища' });
    if (i > 0) times.push(performance.now() - t0);
  }
  return median(times);
}

async function inChromium(script) {
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs });
  try {
    const page = await browser.newPage();
    // WebCrypto needs a secure context: a page of localhost, answered here without a server.
    await page.route('http://localhost/**', (route) => route.fulfill({ contentType: 'text/html', body: '<!doctype html><title>bench</title>' }));
    await page.goto('http://localhost/bench');
    await page.addScriptTag({ content: script });
    const argon2 = await page.evaluate((n) => globalThis.__pernokaCryptoBench.argon2(n), ROUNDS);
    const sealOpen = await page.evaluate((n) => globalThis.__pernokaCryptoBench.sealOpen(1_000_000, n), ROUNDS * 2);
    return { argon2: median(argon2), seal: median(sealOpen.seal), open: median(sealOpen.open) };
  } finally {
    await browser.close();
  }
}

async function inRealApp(script) {
  const app = await App.launch();
  try {
    // The driver runs the script in the page; the page's own policy still governs WebAssembly.
    await app.session.execute(`${script}\nreturn true;`);
    const argon2 = await app.runAsync((n) => globalThis.__pernokaCryptoBench.argon2(n), ROUNDS);
    if (argon2.error) throw new Error(argon2.error);
    const sealOpen = await app.runAsync((n) => globalThis.__pernokaCryptoBench.sealOpen(1_000_000, n), ROUNDS * 2);
    if (sealOpen.error) throw new Error(sealOpen.error);
    return { argon2: median(argon2.value), seal: median(sealOpen.value.seal), open: median(sealOpen.value.open) };
  } finally {
    await app.close();
  }
}

await reporting(async () => {
  const script = await bundleScript('packages/app/test/crypto/bench-page.ts', '__pernokaCryptoBenchEntry');
  const base = native();
  const browsers = [['Chromium', await inChromium(script)], ['real web view', await inRealApp(script)]];
  console.log(`Argon2id 64 MiB, t 3, p 4 and a 1 MB note, median of ${ROUNDS} (seals of ${ROUNDS * 2})`);
  console.log(`  native argon2 command: ${ms(base)} (process start included)`);
  for (const [name, r] of browsers) {
    console.log(`  ${name}: Argon2id ${ms(r.argon2)} (${(r.argon2 / base).toFixed(2)}x native) | seal 1 MB ${ms(r.seal)} | open 1 MB ${ms(r.open)}`);
  }
});
