// Keystroke-to-paint of Enter and of a typed letter at line 20,000 of a 1 MB note, in headless
// Chromium: the note editor with all its extensions beside a plain CodeMirror view with the library's
// Markdown, default highlighting and default keys on the same text, in the same run. A sample runs
// from the key event's time stamp to the first task after the next frame, measured inside the page.
// The first letters typed after the page opens run code the engine has not compiled and optimised
// yet (the note editor has several times the plain view's code), a cost paid while the app warms up,
// not by every keystroke of a long note: they are printed on a line of their own, and the letters and
// Enters typed after them are the figures of the goal. Prints p50 and p95 per key and editor, the ratios to the plain view,
// and a goals line (p95 at most 1.3 times the plain view's). Usage: node bench/editor-keys.mjs
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { bundleScript } from '../tests/lib/bundle.mjs';
import { CHROMIUM, chromiumArgs } from '../tests/lib/chromium.mjs';
import { serveEditorPage } from '../tests/e2e/page/editor-page.mjs';
import { listen } from './app/lib/paint.mjs';
import { keystrokeReporter } from './app/lib/keystrokes.mjs';
import { cleanUp, deadline, step } from './app/lib/steps.mjs';

const KEYS = 100;
const PAUSE_MS = 40;
const LINE = 20_000;
const GOAL = 1.3;
const PARSE_WAIT_MS = 45_000;
const OPEN_LIMIT_S = 120;
const KEYS_LIMIT_S = 90;
const RUN_LIMIT_S = 20 * 60;
const VIEWPORT = { width: 1280, height: 832 };
const bufferShim = 'globalThis.Buffer ??= { byteLength: (text) => new TextEncoder().encode(text).length };';
// The 1 MB note, its sentences (and long runs of words) on lines of their own, so that line 20,000
// lies inside it.
const note = `(() => {
  const text = pernoka_corpus.generateLargeNote(1000000).replace(/([.!?]) (?=\\S)/g, '$1\\n');
  return text.split('\\n').map((line) => line.replace(/([^\\n]{36,}?) (?=\\S)/g, '$1\\n')).join('\\n');
})()`;

/** The page on the note with the cursor at the end of line 20,000, listening for paints. */
async function openAt(browser, editor) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  await page.addInitScript({ content: `${bufferShim}\n${corpus}\nglobalThis.__editorDoc = ${note};` });
  await page.goto(`${site.baseUrl}/?theme=paper&mode=simple&editor=${editor}&stockKeys=1`);
  await page.waitForFunction(() => globalThis.__editor?.view, null, { timeout: 60000 });
  const info = await page.evaluate(
    ({ line, listenSource }) => {
      const view = globalThis.__editor.view;
      const at = view.state.doc.line(line).to;
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
      new Function(`return ${listenSource}`)()(view.contentDOM);
      return { length: view.state.doc.length, lines: view.state.doc.lines };
    },
    { line: LINE, listenSource: listen.toString() },
  );
  const parsed = await page
    .waitForFunction(() => globalThis.__parsedThroughView() || void globalThis.__editor.view.dispatch({}), null, { timeout: PARSE_WAIT_MS, polling: 200 })
    .then(() => true, () => false);
  return { page, info, parsed };
}

async function pressKeys(page, key) {
  await page.evaluate(() => void (globalThis.__samples = []));
  await page.waitForTimeout(300);
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(key);
    await page.waitForTimeout(PAUSE_MS);
  }
  await page.waitForTimeout(200);
  return page.evaluate(() => globalThis.__samples);
}

const { report, measured } = keystrokeReporter(KEYS, 50);

const disarm = deadline('editor keys bench', RUN_LIMIT_S);
const work = await mkdtemp(join(tmpdir(), 'pernoka-editor-keys-bench-'));
const site = await step('building the editor page', OPEN_LIMIT_S, () => serveEditorPage(join(work, 'page')));
const corpus = await step('bundling the corpus', OPEN_LIMIT_S, () => bundleScript('bench/corpus.ts', 'pernoka_corpus'));
const browser = await step('starting Chromium', 60, () => chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs }));
const goals = [];
try {
  const figures = {};
  for (const editor of ['stock', 'note']) {
    const { page, info, parsed } = await step(`opening the ${editor} editor at line ${LINE}`, OPEN_LIMIT_S, () => openAt(browser, editor));
    const name = editor === 'stock' ? 'plain CodeMirror' : 'note editor';
    if (info.lines < LINE) throw new Error(`the note has only ${info.lines} lines`);
    if (editor === 'stock') console.log(`1 MB note: ${(info.length / 1e6).toFixed(2)} M characters, ${info.lines} lines; keys at the end of line ${LINE}`);
    figures[editor] = {};
    for (const [key, label] of [
      ['first', 'the first letters after opening'],
      ['KeyA', 'a typed letter'],
      ['Enter', 'Enter'],
    ]) {
      const samples = await step(`pressing ${label} in the ${editor} editor`, KEYS_LIMIT_S, () => pressKeys(page, key === 'first' ? 'KeyA' : key));
      figures[editor][key] = report(`${name}, ${label}${parsed ? '' : ' (text in view not parsed yet)'}`, samples, figures.stock?.[key]);
    }
    await page.close();
  }
  for (const [key, label] of [
    ['KeyA', 'letter'],
    ['Enter', 'Enter'],
  ]) {
    const ratio = figures.note[key]?.ratio;
    if (ratio !== null && ratio !== undefined) goals.push(`${label} p95 ${ratio.toFixed(2)}x ${ratio <= GOAL ? 'met' : 'missed'}`);
  }
  console.log(`goals: ${goals.join(', ')} (p95 <= ${GOAL}x the plain view)`);
} finally {
  await cleanUp('editor keys bench', 60, async () => {
    await browser.close();
    await site.stop();
    await rm(work, { recursive: true, force: true });
  });
  disarm();
}
process.exit(measured() ? 0 : 1);
