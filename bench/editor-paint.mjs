// Keystroke-to-paint in the note editor with its live preview on, in headless Chromium: typing at the end
// and in the middle of a 1 MB note and of a 20,000-line note (and of the small fixture note), each beside
// a plain CodeMirror view with the library's Markdown and default highlighting on the same text, and a
// plain text area as the floor of this browser, all in the same run. A sample runs from the key event's
// time stamp to the first task after the next frame, measured inside the page. Then scrolling through
// the large notes: a sample runs from one scroll step to the first task after the frame that draws it.
// Prints p50 and p95 per case, the ratios to the plain view, and a goals line (p95 <= 16 ms). The same
// figures in the real web view: bench/host/editor_paint_webview.mjs. Usage: node bench/editor-paint.mjs
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { bundleScript } from '../tests/lib/bundle.mjs';
import { CHROMIUM, chromiumArgs } from '../tests/lib/chromium.mjs';
import { serveEditorPage } from '../tests/e2e/page/editor-page.mjs';
import { listen, scrollSteps } from './app/lib/paint.mjs';
import { keystrokeReporter } from './app/lib/keystrokes.mjs';
import { cleanUp, deadline, step } from './app/lib/steps.mjs';

const KEYS = 80;
const SCROLL_STEPS = 120;
const PAUSE_MS = 40;
const PARSE_WAIT_MS = 45_000;
const VIEWPORT = { width: 1280, height: 832 };
/** Limits in seconds: typing one case (KEYS keys PAUSE_MS apart, far less), opening a note, scrolling, the whole run. */
const TYPE_LIMIT_S = 120;
const OPEN_LIMIT_S = 120;
const SCROLL_LIMIT_S = 120;
const RUN_LIMIT_S = 1800;

// The corpus counts bytes with Node's Buffer; the page gets the one call it needs.
const bufferShim = 'globalThis.Buffer ??= { byteLength: (text) => new TextEncoder().encode(text).length };';
const notes = {
  'fixture note': null,
  '1 MB note': 'pernoka_corpus.generateLargeNote(1000000)',
  '20,000-line note': "pernoka_corpus.generateLargeNote(3000000).split('\\n').slice(0, 20000).join('\\n')",
};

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
  // Typing starts once the text in view is parsed, as it is a while after the user got there. The
  // editor parses in the background within a time budget per half minute that a slow machine may use up;
  // the empty updates let it go on once a new half minute starts, and the wait ends after PARSE_WAIT_MS
  // (the case then says so).
  const parsed = await page
    .waitForFunction(() => globalThis.__parsedThroughView() || void globalThis.__editor.view.dispatch({}), null, {
      timeout: PARSE_WAIT_MS,
      polling: 200,
    })
    .then(() => true, () => false);
  return { parsed, samples: await step(`typing at the ${where} of the note`, TYPE_LIMIT_S, () => typeKeys(page)) };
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
  const samples = await step('typing into the plain text area', TYPE_LIMIT_S, () => typeKeys(page));
  await page.close();
  return samples;
}

const { report, measured } = keystrokeReporter(KEYS, 58);

/** Opens the page with the note and answers the figures of typing at its end and in its middle. */
async function measureEditor(browser, expression, editor, baseline, scroll = false) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  if (expression) await page.addInitScript({ content: `${bufferShim}\n${corpus}\nglobalThis.__editorDoc = ${expression};` });
  await step(`opening the ${editor} editor`, OPEN_LIMIT_S, async () => {
    await page.goto(`${site.baseUrl}/?theme=paper&editor=${editor}`, { timeout: OPEN_LIMIT_S * 1000 });
    await page.waitForFunction(() => globalThis.__editor?.view, null, { timeout: 60000 });
  });
  const figures = {};
  for (const where of ['end', 'middle']) {
    const label = `${editor === 'stock' ? 'plain CodeMirror' : 'note editor, live preview'}, at the ${where}`;
    const { parsed, samples } = await typeIntoEditor(page, where);
    figures[where] = report(`${label}${parsed ? '' : ' (text in view not parsed yet)'}`, samples, baseline?.[where]);
  }
  if (scroll) {
    // Frames that never come (a page the browser stopped drawing) end the step, not the wait.
    const samples = await step(`scrolling the ${editor} editor`, SCROLL_LIMIT_S, () => page.evaluate(`(${scrollSteps})(${SCROLL_STEPS})`));
    const label = `${editor === 'stock' ? 'plain CodeMirror' : 'note editor, live preview'}, scrolling`;
    figures.scroll = report(label, samples.length >= KEYS ? samples : [], baseline?.scroll);
  }
  await page.close();
  return figures;
}

const disarm = deadline('editor paint bench', RUN_LIMIT_S);
const work = await mkdtemp(join(tmpdir(), 'pernoka-editor-bench-'));
const site = await serveEditorPage(join(work, 'page'));
const corpus = await bundleScript('bench/corpus.ts', 'pernoka_corpus');
const browser = await chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs });
const goals = [];
try {
  console.log('plain text area (the floor of this browser)');
  report('at the end', await typeIntoTextArea(browser));
  for (const [name, expression] of Object.entries(notes)) {
    const size = expression
      ? await step(`making the ${name}`, OPEN_LIMIT_S, async () => {
          const scratch = await browser.newPage();
          const length = await scratch.evaluate(`${bufferShim}\n${corpus}\n(${expression}).length`);
          await scratch.close();
          return length;
        })
      : null;
    console.log(`${name}${size ? ` (${(size / 1e6).toFixed(2)} M characters)` : ''}`);
    const stock = await measureEditor(browser, expression, 'stock', undefined, !!expression);
    const ours = await measureEditor(browser, expression, 'note', stock, !!expression);
    if (!expression) continue;
    for (const where of ['end', 'middle', 'scroll']) if (ours[where]) goals.push(`${name} ${where} p95 ${ours[where].p95 <= 16 ? 'met' : 'missed'}`);
  }
  console.log(`goals: ${goals.join(', ')} (p95 <= 16 ms)`);
} catch (error) {
  console.error(`editor paint bench: could not measure: ${error.message}`);
  process.exitCode = 1;
} finally {
  await cleanUp('editor paint bench', 60, async () => {
    await browser.close();
    await site.stop();
    await rm(work, { recursive: true, force: true });
  });
  disarm();
}
process.exit(process.exitCode === 1 || !measured() ? 1 : 0);
