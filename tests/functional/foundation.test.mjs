// The real app under Xvfb: embedded page, policy, bridge, reveal and start-up failures.
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { App, runBinary, sleep } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

const results = join(dirname(fileURLToPath(import.meta.url)), '../../test-results');

// Console lines the page wrote that report a problem (errors, refused loads, policy violations).
function problems(output) {
  return output
    .split('\n')
    .filter((l) => /CONSOLE/.test(l) && /(ERROR|Refused|violat|Failed to load|404)/i.test(l));
}

test('the page loads from the embedded assets in a secure context, shows itself once and has no console errors', async () => {
  const app = await App.launch();
  try {
    const url = await app.session.url();
    assert(url.startsWith('app://localhost/'), `page origin: ${url}`);
    assertEqual(await app.run(() => window.isSecureContext), true, 'secure context');
    assertEqual(await app.run(() => typeof crypto.subtle), 'object', 'WebCrypto');
    // shell_ready (two frames after the first render) reveals the window.
    await app.waitFor(() => document.visibilityState === 'visible', 5000);
    const png = await app.session.screenshot();
    mkdirSync(results, { recursive: true });
    writeFileSync(join(results, 'foundation-window.png'), png);
    assert(png.length > 1000, 'screenshot');
    // A later shell_ready changes nothing and still answers null.
    assertEqual(await app.invoke('shell_ready'), { value: null });
    await sleep(300);
    assertEqual(problems(app.output), [], 'console problems');
  } finally {
    await app.close();
  }
});

test('host commands answer over the bridge; argument errors name the key and the command', async () => {
  const app = await App.launch();
  try {
    assertEqual(await app.invoke('host_os'), { value: 'linux' });
    assertEqual(await app.invoke('vault_root'), { value: null });
    const wrong = await app.invoke('read_opened_file', { path: 5 });
    assert(/`path`/.test(wrong.error) && /read_opened_file/.test(wrong.error), `argument error: ${wrong.error}`);
    const unknown = await app.invoke('Host_os');
    assert(unknown.error && /Host_os/.test(unknown.error), `wrong case is not a command: ${JSON.stringify(unknown)}`);
    const refused = await app.invoke('plugin:fs|write_file', { path: '/tmp/x', data: [] });
    assert(/не разрешена/.test(refused.error), `write through the facility is refused: ${refused.error}`);
    const exit = await app.invoke('plugin:process|exit', { code: 0 });
    assert(/не разрешена/.test(exit.error), `exit is refused: ${exit.error}`);
    // A raw body answers as raw: a 1 MB round trip arrives whole.
    const raw = await app.runAsync(async () => {
      const body = new Uint8Array(1 << 20).map((_, i) => i & 255);
      const r = await fetch('ipc://localhost/host_os', {
        method: 'POST',
        headers: { 'content-type': 'application/octet-stream' },
        body,
      });
      // Readable at all only because the host allows the page's origin.
      return { status: r.status, answer: await r.json() };
    });
    assertEqual(raw.value, { status: 200, answer: 'linux' });
  } finally {
    await app.close();
  }
});

test('the policy refuses inline scripts and the view stays on the app page', async () => {
  const app = await App.launch();
  try {
    const r = await app.runAsync(async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true';
      document.head.appendChild(s);
      let evalRan = false;
      try {
        evalRan = (0, eval)('true');
      } catch {
        evalRan = false;
      }
      await new Promise((res) => setTimeout(res, 100));
      return { inline: window.__inlineRan === true, evalRan, violations };
    });
    assertEqual(r.value.inline, false, 'inline script ran');
    assertEqual(r.value.evalRan, false, 'eval ran');
    assert(r.value.violations.some((d) => d.startsWith('script-src')), `violations: ${r.value.violations}`);
    // Navigating the main view away from the app is refused.
    await app.run(() => {
      location.href = 'data:text/html,<p>elsewhere';
    });
    await sleep(500);
    const url = await app.session.url();
    assert(url.startsWith('app://localhost/'), `still on the app page: ${url}`);
  } finally {
    await app.close();
  }
});

test('started with --tray the window stays hidden after shell_ready and after 2.5 s', async () => {
  const app = await App.launch({ args: ['--tray'] });
  try {
    await sleep(3200);
    assertEqual(await app.run(() => document.visibilityState), 'hidden');
  } finally {
    await app.close();
  }
});

test('a failing context builder and a missing display end the process with 101', async () => {
  const failed = await runBinary(['--test-fail-context']);
  assertEqual(failed.code, 101, `exit code (stderr: ${failed.stderr})`);
  assert(/context failed during its creation/.test(failed.stderr), failed.stderr);
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const noDisplay = await runBinary([], { env });
  assertEqual(noDisplay.code, 101, `exit code (stderr: ${noDisplay.stderr})`);
  assert(noDisplay.stderr.includes('не удалось запустить ПЕРНОКА: '), noDisplay.stderr);
});
