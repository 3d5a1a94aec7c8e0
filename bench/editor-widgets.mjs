// Keystroke-to-paint with the preview's widgets, in headless Chromium: a letter typed inside a
// 500-row table, and at line 20,000 of a note with 200 tables, 200 images and 200 formulas; and the
// time from navigation to the first paint of that note. The note editor beside a plain CodeMirror
// view with the library's Markdown on the same text, in the same run. Prints p50 and p95, the ratios
// to the plain view, and a goals line (typing p95 at most 1.3 times the plain view's, opening at most
// 1.5 times). Usage: node bench/editor-widgets.mjs
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM, chromiumArgs } from '../tests/lib/chromium.mjs';
import { serveEditorPage } from '../tests/e2e/page/editor-page.mjs';
import { listen } from './app/lib/paint.mjs';
import { keystrokeReporter, percentile } from './app/lib/keystrokes.mjs';
import { cleanUp, deadline, step } from './app/lib/steps.mjs';

const KEYS = 60;
const PAUSE_MS = 40;
const OPENINGS = 5;
const TYPING_GOAL = 1.3;
const OPEN_GOAL = 1.5;
const VIEWPORT = { width: 1280, height: 832 };
const OPEN_LIMIT_S = 120;
const KEYS_LIMIT_S = 90;
const RUN_LIMIT_S = 20 * 60;

const picture = `data:image/svg+xml,${encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="320" height="120"><rect width="320" height="120" fill="#c96"/></svg>')}`;

function table(rows, tag) {
  const lines = [`| Name ${tag} | Value | Note |`, '|---|---:|:---:|'];
  for (let r = 0; r < rows; r++) lines.push(`| row ${r} | ${r * 7} | **n** ${r} |`);
  return lines;
}

/** About 21,000 lines: 200 groups of prose, a table, an image and a formula. */
function widgetNote() {
  const lines = [];
  for (let g = 0; g < 200; g++) {
    for (let i = 0; i < 90; i++) lines.push(`Line ${g}.${i} of plain prose with a few words to wrap and read.`);
    lines.push('', ...table(5, g), '', `![Picture ${g}|320](img/p${g % 10}.png)`, '', `A formula $x_{${g}}^2 + \\frac{${g}}{2}$ inline.`, '');
  }
  return lines.join('\n');
}

function bigTableNote() {
  return ['# Big table', '', ...table(500, 'big'), '', 'after'].join('\n');
}

const attachments = Object.fromEntries(Array.from({ length: 10 }, (_, i) => [`img/p${i}.png`, picture]));

async function open(browser, editor, doc) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.addInitScript(
    ([text, files]) => {
      globalThis.__editorDoc = text;
      globalThis.__attachments = files;
    },
    [doc, attachments],
  );
  await page.goto(`${site.baseUrl}/?theme=paper&mode=simple&editor=${editor}`);
  await page.waitForFunction(() => globalThis.__editor?.view, null, { timeout: 60000 });
  // First paint: the first frame after the view exists, from the navigation's start.
  const painted = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(() => done(performance.now())))));
  return { page, painted };
}

async function typeAt(page, line, column) {
  await page.evaluate(
    ({ line, column, listenSource }) => {
      const view = globalThis.__editor.view;
      const at = Math.min(view.state.doc.line(line).from + column, view.state.doc.line(line).to);
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
      new Function(`return ${listenSource}`)()(view.contentDOM);
    },
    { line, column, listenSource: listen.toString() },
  );
  await page.waitForTimeout(500);
  await page.evaluate(() => void (globalThis.__samples = []));
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press('KeyA');
    await page.waitForTimeout(PAUSE_MS);
  }
  await page.waitForTimeout(200);
  return page.evaluate(() => globalThis.__samples);
}

const { report, measured } = keystrokeReporter(KEYS, 52);

const disarm = deadline('editor widgets bench', RUN_LIMIT_S);
const work = await mkdtemp(join(tmpdir(), 'pernoka-editor-widgets-bench-'));
const site = await step('building the editor page', OPEN_LIMIT_S, () => serveEditorPage(join(work, 'page')));
const browser = await step('starting Chromium', 60, () => chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs }));
const goals = [];
try {
  const note = widgetNote();
  const big = bigTableNote();
  console.log(`widget note: ${note.split('\n').length} lines; big table: 500 rows`);
  const figures = {};
  for (const editor of ['stock', 'note']) {
    const name = editor === 'stock' ? 'plain CodeMirror' : 'note editor';
    figures[editor] = {};
    const opened = [];
    for (let i = 0; i < OPENINGS; i++) {
      const { page, painted } = await step(`opening the widget note in the ${editor} editor`, OPEN_LIMIT_S, () => open(browser, editor, note));
      opened.push(painted);
      if (i < OPENINGS - 1) await page.close();
      else {
        figures[editor].line = report(`${name}, a letter at line 20,000`, await step(`typing at line 20,000 in the ${editor} editor`, KEYS_LIMIT_S, () => typeAt(page, 20_000, 10)), figures.stock?.line);
        await page.close();
      }
    }
    const median = percentile(opened, 0.5);
    const ratio = figures.stock?.open ? median / figures.stock.open : null;
    figures[editor].open = median;
    console.log(`  ${`${name}, opening to first paint (median of ${OPENINGS})`.padEnd(52)} ${median.toFixed(1).padStart(7)} ms${ratio ? `   ratio to plain ${ratio.toFixed(2)}x` : ''}`);
    if (ratio) goals.push(`opening ${ratio.toFixed(2)}x ${ratio <= OPEN_GOAL ? 'met' : 'missed'}`);
    const { page } = await step(`opening the 500-row table in the ${editor} editor`, OPEN_LIMIT_S, () => open(browser, editor, big));
    figures[editor].table = report(`${name}, a letter inside a 500-row table`, await step(`typing in the 500-row table in the ${editor} editor`, KEYS_LIMIT_S, () => typeAt(page, 253, 8)), figures.stock?.table);
    await page.close();
  }
  for (const [key, label] of [
    ['line', 'letter at line 20,000'],
    ['table', 'letter in a 500-row table'],
  ]) {
    const ratio = figures.note[key]?.ratio;
    if (ratio !== null && ratio !== undefined) goals.push(`${label} p95 ${ratio.toFixed(2)}x ${ratio <= TYPING_GOAL ? 'met' : 'missed'}`);
  }
  console.log(`goals: ${goals.join(', ')} (typing p95 <= ${TYPING_GOAL}x, opening <= ${OPEN_GOAL}x the plain view)`);
} finally {
  await cleanUp('editor widgets bench', 60, async () => {
    await browser.close();
    await site.stop();
    await rm(work, { recursive: true, force: true });
  });
  disarm();
}
process.exit(measured() ? 0 : 1);
