// The formatting panel's redraw after a cursor move, at line 20,000 of a 1 MB note and, as the
// baseline from the same run, at line 20 of the same note, in headless Chromium: the note editor with
// the panel beside it, the cursor moved by real ArrowDown and ArrowUp presses, and each redraw timed
// by React's profiler (the render of the panel, its cursor context included). Also printed: what
// the old line-by-line scan for collapsible blocks costs at line 20,000 (the reading the panel's
// details index replaced). Goal: p95 at most 2 ms at line 20,000. Usage: node bench/editor-panel.mjs
import { mkdtemp, readdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { build } from 'vite';
import { bundleScript, repo } from '../tests/lib/bundle.mjs';
import { CHROMIUM, chromiumArgs } from '../tests/lib/chromium.mjs';
import { serve } from '../tests/e2e/page/harness.mjs';
import { percentile } from './app/lib/keystrokes.mjs';
import { step } from './app/lib/steps.mjs';

const MOVES = 80;
const WARM_UP = 20;
const PAUSE_MS = 30;
const FAR = 20_000;
const NEAR = 20;
const GOAL_MS = 2;
const VIEWPORT = { width: 1280, height: 832 };

// The page: the note editor on the handed-in text, the panel under it inside a profiler that keeps
// every update's render time, and the old scan for comparison.
const ENTRY = `
import { createElement as h, Profiler, useLayoutEffect, useRef, useState } from 'react';
import { createRoot } from 'react-dom/profiling';
import { EditorState } from '@codemirror/state';
import { FormatPanel, NoteEditor, listKindAt } from '/packages/editor/src/index.ts';
const samples = [];
globalThis.__panelSamples = samples;
function Page() {
  const editor = useRef(null);
  const [view, setView] = useState(null);
  useLayoutEffect(() => {
    globalThis.__view = editor.current?.view ?? null;
    setView(globalThis.__view);
  });
  return h('div', { style: { display: 'flex', flexDirection: 'column', height: '100vh' } },
    h(NoteEditor, { ref: editor, value: globalThis.__editorDoc, style: { flex: '1', minHeight: '0', overflow: 'auto' } }),
    h(Profiler, { id: 'panel', onRender: (id, phase, actual) => { if (phase === 'update') samples.push(actual); } }, h(FormatPanel, { view })));
}
globalThis.__oldScan = (lineNumber, runs) => {
  // Without the index, the list kind looks through the lines above for a details line.
  const view = globalThis.__view;
  const bare = EditorState.create({ doc: view.state.doc });
  const at = bare.doc.line(lineNumber).from;
  const out = [];
  for (let i = 0; i < runs; i++) { const t = performance.now(); listKindAt(bare, at); out.push(performance.now() - t); }
  return out;
};
createRoot(document.getElementById('root')).render(h(Page));
`;

async function buildPage(outDir) {
  const id = 'virtual:panel-bench.js';
  await build({
    configFile: false,
    root: repo,
    logLevel: 'error',
    define: { 'process.env.NODE_ENV': '"production"' },
    plugins: [{ name: 'panel-bench-entry', resolveId: (source) => (source.endsWith(id) ? `\0${id}` : null), load: (key) => (key === `\0${id}` ? ENTRY : null) }],
    build: { outDir, emptyOutDir: true, minify: true, target: 'es2022', lib: { entry: id, formats: ['iife'], name: 'panel_bench', fileName: () => 'page.js' } },
  });
  const styles = (await readdir(outDir)).filter((name) => name.endsWith('.css'));
  const links = styles.map((name) => `<link rel="stylesheet" href="/${name}">`).join('');
  await writeFile(join(outDir, 'index.html'), `<!doctype html><html lang="ru"><meta charset="utf-8"><title>panel bench</title>${links}<body style="margin:0"><div id="root"></div><script src="/page.js"></script></html>`);
}

// The 1 MB note with its sentences (and long runs of words) on lines of their own, as the editor benches write it.
const note = `(() => {
  const text = pernoka_corpus.generateLargeNote(1000000).replace(/([.!?]) (?=\\S)/g, '$1\\n');
  return text.split('\\n').map((line) => line.replace(/([^\\n]{36,}?) (?=\\S)/g, '$1\\n')).join('\\n');
})()`;
const bufferShim = 'globalThis.Buffer ??= { byteLength: (text) => new TextEncoder().encode(text).length };';

/** The panel's render times for cursor moves around the line, by real arrow keys. */
async function movesAt(page, lineNumber) {
  await page.evaluate((n) => {
    const view = globalThis.__view;
    view.dispatch({ selection: { anchor: view.state.doc.line(n).from }, scrollIntoView: true });
    view.focus();
  }, lineNumber);
  await page.waitForTimeout(300);
  // A few moves first, not counted, so that both places are timed with the code already compiled.
  for (let i = 0; i < WARM_UP; i++) await page.keyboard.press(i % 2 === 0 ? 'ArrowDown' : 'ArrowUp');
  await page.waitForTimeout(200);
  await page.evaluate(() => void (globalThis.__panelSamples.length = 0));
  for (let i = 0; i < MOVES; i++) {
    await page.keyboard.press(i % 2 === 0 ? 'ArrowDown' : 'ArrowUp');
    await page.waitForTimeout(PAUSE_MS);
  }
  await page.waitForTimeout(100);
  return page.evaluate(() => [...globalThis.__panelSamples]);
}

const line = (label, samples) => {
  const p50 = percentile(samples, 0.5);
  const p95 = percentile(samples, 0.95);
  console.log(`  ${label.padEnd(52)} p50 ${p50.toFixed(3).padStart(7)} ms   p95 ${p95.toFixed(3).padStart(7)} ms   (${samples.length} samples)`);
  return { p50, p95 };
};

const work = await mkdtemp(join(tmpdir(), 'pernoka-panel-bench-'));
let browser = null;
let site = null;
let ok = false;
try {
  const outDir = join(work, 'page');
  await step('building the bench page', 180, () => buildPage(outDir));
  const corpus = await step('bundling the corpus', 120, () => bundleScript('bench/corpus.ts', 'pernoka_corpus'));
  site = await serve({ page: outDir, scripts: outDir });
  browser = await step('starting Chromium', 60, () => chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs }));
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.addInitScript({ content: `${bufferShim}\n${corpus}\nglobalThis.__editorDoc = ${note};` });
  await step('opening the 1 MB note', 90, async () => {
    await page.goto(`${site.baseUrl}/`);
    await page.waitForSelector('.pp-panel', { timeout: 80_000 });
    await page.waitForFunction(() => globalThis.__view, null, { timeout: 80_000 });
  });
  const info = await page.evaluate(() => {
    const view = globalThis.__view;
    return view ? { length: view.state.doc.length, lines: view.state.doc.lines } : null;
  });
  if (!info) throw new Error('the page did not hand out its editor view');
  if (info.lines < FAR) throw new Error(`the note has only ${info.lines} lines`);
  console.log(`1 MB note: ${(info.length / 1e6).toFixed(2)} M characters, ${info.lines} lines; ${MOVES} cursor moves by arrow keys at each place`);
  const near = line(`panel redraw at line ${NEAR} (baseline)`, await step(`moves at line ${NEAR}`, 60, () => movesAt(page, NEAR)));
  const far = line(`panel redraw at line ${FAR.toLocaleString('en')}`, await step(`moves at line ${FAR}`, 60, () => movesAt(page, FAR)));
  console.log(`  ratio to the baseline: p50 ${(far.p50 / near.p50).toFixed(2)}x   p95 ${(far.p95 / near.p95).toFixed(2)}x`);
  line(`for comparison: the old scan above line ${FAR.toLocaleString('en')}`, await step('the old scan', 60, () => page.evaluate((n) => globalThis.__oldScan(n, 40), FAR)));
  ok = true;
  console.log(`goals: panel redraw p95 ${far.p95.toFixed(2)} ms at line ${FAR.toLocaleString('en')} ${far.p95 <= GOAL_MS ? 'met' : 'missed'} (goal <= ${GOAL_MS} ms; baseline ${near.p95.toFixed(2)} ms at line ${NEAR})`);
} catch (err) {
  console.log(`editor panel bench could not measure: ${err.message}`);
} finally {
  await browser?.close();
  await site?.stop();
  await rm(work, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
