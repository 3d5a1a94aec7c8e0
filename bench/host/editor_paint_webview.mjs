// Keystroke-to-paint of the note editor with its live preview on, in the real web view: the test build
// under WebKitWebDriver opens a 1 MB note of bench/corpus.ts from a real vault in the note editor screen;
// keys typed through WebDriver at the end and in the middle of the note, and scrolling through it. A
// sample runs from the key event's time stamp (or the scroll) to the first task after the next frame,
// measured inside the page, as bench/editor-paint.mjs does in Chromium. Baseline of the same run: the
// same keys typed into a plain text area in the same web view. Prints p50 and p95 per case, the ratios to
// the text area, and a goals line (p95 <= 16 ms); exits non-zero only when it could not measure.
//
//   xvfb-run -a dbus-run-session -- node bench/host/editor_paint_webview.mjs [BUILD_DIR]
import { runInThisContext } from 'node:vm';
import { bundleScript } from '../../tests/lib/bundle.mjs';
import { listen, scrollSteps } from '../app/lib/paint.mjs';
import { App, buildDir, element, reporting, sendKeys, sleep, typeKeys } from './lib/app-bench.mjs';

const KEYS = 60;
const SCROLL_STEPS = 120;
const PAUSE_MS = 40;
const END = '\uE010';
const CONTROL = '\uE009';

function percentile(samples, q) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

let measured = true;
function report(label, samples, baseline) {
  if (samples.length < KEYS * 0.9) {
    measured = false;
    console.log(`  ${label}: only ${samples.length} samples`);
    return null;
  }
  const p50 = percentile(samples, 0.5);
  const p95 = percentile(samples, 0.95);
  const ratios = baseline ? `   ratio to the text area p50 ${(p50 / baseline.p50).toFixed(2)}x p95 ${(p95 / baseline.p95).toFixed(2)}x` : '';
  console.log(`  ${label.padEnd(44)} p50 ${p50.toFixed(2).padStart(7)} ms   p95 ${p95.toFixed(2).padStart(7)} ms${ratios}`);
  return { p50, p95 };
}

/** Starts recording keystroke samples on the element of the selector (the page's policy allows no eval). */
const listenOn = (app, selector) => app.session.execute(`(${listen})(document.querySelector(arguments[0]))`, [selector]);

/** A click of the mouse at a point of the window, as a user makes it. */
const clickAt = (app, { x, y }) =>
  app.driver.request('POST', app.session.path('/actions'), {
    actions: [
      {
        type: 'pointer',
        id: 'mouse',
        parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', duration: 0, origin: 'viewport', x, y },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      },
    ],
  });

await reporting(async () => {
  runInThisContext(await bundleScript('bench/corpus.ts', 'pernoka_corpus'));
  const note = globalThis.pernoka_corpus.generateLargeNote(1_000_000);
  const { homeWithVault } = await import('../../tests/functional/lib/app.mjs');
  const { home } = homeWithVault({ 'Большая.md': note });
  console.log(`note editor in the real web view (${buildDir}), 1 MB note (${(note.length / 1e6).toFixed(2)} M characters)`);
  const app = await App.launch({ home });
  try {
    await app.waitFor(() => {
      const debug = window.__pernokaDebug;
      return !!debug && !debug.controller.getState().booting && debug.controller.vaultRef !== null;
    }, 60_000);

    // The floor of this web view: a plain text area on the same page.
    await app.run(() => {
      const area = document.createElement('textarea');
      area.id = 'bench-area';
      area.style.cssText = 'position:fixed;left:0;top:0;width:400px;height:200px;z-index:99';
      document.body.append(area);
    });
    await listenOn(app, '#bench-area');
    const areaId = await element(app, '#bench-area');
    const floor = report('plain text area', await typeKeys(app, areaId, KEYS, PAUSE_MS));
    await app.run(() => {
      document.getElementById('bench-area').remove();
      globalThis.__listening = false;
    });

    await app.run(() => window.__pernokaDebug.controller.openNote('Большая.md'));
    await app.waitFor(() => !!document.querySelector('.pa-editor .cm-content'), 60_000);
    await listenOn(app, '.pa-editor .cm-content');
    const content = await element(app, '.pa-editor .cm-content');
    const goals = [];

    await sendKeys(app, content, CONTROL + END + CONTROL);
    await sleep(1500);
    const end = report('note editor, live preview, at the end', await typeKeys(app, content, KEYS, PAUSE_MS), floor);

    // The middle: the surface scrolled half way, a line in the middle of the window clicked.
    await app.run(() => {
      const surface = document.querySelector('.pa-editor__surface');
      surface.scrollTop = surface.scrollHeight / 2;
    });
    await sleep(800);
    // Clicked where it is drawn: the editor draws its lines anew as it likes, so an element found
    // first may be gone by the time the click comes.
    const point = await app.run(() => {
      const lines = [...document.querySelectorAll('.pa-editor .cm-line')];
      const middle = innerHeight / 2;
      const line = lines.find((el) => el.getBoundingClientRect().bottom > middle && el.textContent.trim() !== '') ?? lines[0];
      const box = line.getBoundingClientRect();
      return { x: Math.round(box.left + Math.min(40, box.width / 2)), y: Math.round(box.top + box.height / 2) };
    });
    await clickAt(app, point);
    await sendKeys(app, content, END);
    await sleep(800);
    const middle = report('note editor, live preview, in the middle', await typeKeys(app, content, KEYS, PAUSE_MS), floor);

    const scrollSamples = await app.session.executeAsync(
      `const done = arguments[arguments.length - 1]; (${scrollSteps})(arguments[0], '.pa-editor__surface').then(done);`,
      [SCROLL_STEPS],
    );
    const scroll = report('note editor, live preview, scrolling', scrollSamples);

    for (const [name, figures] of [['end', end], ['middle', middle], ['scroll', scroll]]) {
      if (figures) goals.push(`1 MB note ${name} p95 ${figures.p95 <= 16 ? 'met' : 'missed'}`);
    }
    console.log(`goals: ${goals.join(', ')} (p95 <= 16 ms)`);
  } finally {
    await app.close();
  }
  if (!measured) throw new Error('too few samples');
});
