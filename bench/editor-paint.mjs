// Keystroke-to-paint in the note editor, in headless Chromium: typing at the end and in the middle of a
// 1 MB note and of a 20,000-line note, beside the small fixture note and a plain text area on an empty
// page (the floor of this browser), all in the same run. A sample runs from the key event's time stamp
// to the first task after the next frame, measured inside the page. Prints p50 and p95 per case, the
// ratios to the text area, and a goals line (p95 <= 16 ms). Usage: node bench/editor-paint.mjs
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { bundleScript } from '../tests/lib/bundle.mjs';
import { CHROMIUM, chromiumArgs } from '../tests/lib/chromium.mjs';
import { serveEditorPage } from '../tests/e2e/page/editor-page.mjs';

const KEYS = 80;
const PAUSE_MS = 40;
const VIEWPORT = { width: 1280, height: 832 };

// The corpus counts bytes with Node's Buffer; the page gets the one call it needs.
const bufferShim = 'globalThis.Buffer ??= { byteLength: (text) => new TextEncoder().encode(text).length };';
const notes = {
  'fixture note': null,
  '1 MB note': 'pernoka_corpus.generateLargeNote(1000000)',
  '20,000-line note': "pernoka_corpus.generateLargeNote(3000000).split('\\n').slice(0, 20000).join('\\n')",
};

/** In the page: records a sample for every key pressed in `target`. */
function listen(target) {
  globalThis.__samples = [];
  if (globalThis.__listening) return;
  globalThis.__listening = true;
  target.addEventListener(
    'keydown',
    (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => globalThis.__samples.push(performance.now() - start);
        channel.port2.postMessage(null);
      });
    },
    true,
  );
}
const listenSource = listen.toString();

/** Presses KEYS keys, PAUSE_MS apart, and answers the samples in ms. */
async function typeKeys(page) {
  await page.waitForTimeout(300);
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(i % 12 === 11 ? 'Space' : 'KeyA');
    await page.waitForTimeout(PAUSE_MS);
  }
  await page.waitForTimeout(200);
  return page.evaluate(() => globalThis.__samples);
}

/** Types into the editor at "end" or "middle". */
async function typeIntoEditor(page, where) {
  await page.evaluate(
    ({ where, listenSource }) => {
      const view = globalThis.__editor.view;
      const doc = view.state.doc;
      const at = where === 'end' ? doc.length : doc.line(Math.ceil(doc.lines / 2)).from;
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
      new Function(`return ${listenSource}`)()(view.contentDOM);
    },
    { where, listenSource },
  );
  return typeKeys(page);
}

async function typeIntoTextArea(browser) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.setContent('<textarea style="width: 600px; height: 400px">Обычный текст</textarea>');
  await page.evaluate((listenSource) => {
    const area = document.querySelector('textarea');
    area.focus();
    area.setSelectionRange(area.value.length, area.value.length);
    new Function(`return ${listenSource}`)()(area);
  }, listenSource);
  const samples = await typeKeys(page);
  await page.close();
  return samples;
}

function percentile(samples, q) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

let measured = true;
function report(label, samples, floor) {
  if (samples.length < KEYS * 0.9) {
    measured = false;
    console.log(`  ${label}: only ${samples.length} of ${KEYS} keystrokes measured`);
    return null;
  }
  const p50 = percentile(samples, 0.5);
  const p95 = percentile(samples, 0.95);
  const ratios = floor ? `   ratio to the text area p50 ${(p50 / floor.p50).toFixed(2)}x p95 ${(p95 / floor.p95).toFixed(2)}x` : '';
  console.log(`  ${label.padEnd(22)} p50 ${p50.toFixed(2).padStart(7)} ms   p95 ${p95.toFixed(2).padStart(7)} ms${ratios}`);
  return { p50, p95 };
}

const work = await mkdtemp(join(tmpdir(), 'pernoka-editor-bench-'));
const site = await serveEditorPage(join(work, 'page'));
const corpus = await bundleScript('bench/corpus.ts', 'pernoka_corpus');
const browser = await chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs });
const goals = [];
try {
  console.log('plain text area');
  const floor = report('typing at the end', await typeIntoTextArea(browser));
  for (const [name, expression] of Object.entries(notes)) {
    const page = await browser.newPage({ viewport: VIEWPORT });
    if (expression) await page.addInitScript({ content: `${bufferShim}\n${corpus}\nglobalThis.__editorDoc = ${expression};` });
    await page.goto(`${site.baseUrl}/?theme=paper`);
    await page.waitForFunction(() => globalThis.__editor?.view, null, { timeout: 60000 });
    await page.waitForTimeout(2000);
    const size = await page.evaluate(() => {
      const doc = globalThis.__editor.view.state.doc;
      return `${(doc.length / 1e6).toFixed(2)} M characters, ${doc.lines} lines`;
    });
    console.log(`${name}: ${size}`);
    for (const where of ['end', 'middle']) {
      const figures = report(`typing at the ${where}`, await typeIntoEditor(page, where), floor);
      if (figures && expression) goals.push(`${name} ${where} p95 ${figures.p95 <= 16 ? 'met' : 'missed'}`);
    }
    await page.close();
  }
  console.log(`goals: ${goals.join(', ')} (p95 <= 16 ms)`);
} finally {
  await browser.close();
  await site.stop();
  await rm(work, { recursive: true, force: true });
}
process.exit(measured ? 0 : 1);
