// The editor's tools on large inputs, in headless Chromium, each beside a plain CodeMirror view with
// the library's own tool on the same input in the same run:
// - the find panel's update for a one-letter query typed into it, in a 1 MB note (from the key to the
//   first task after the frame that follows the key's release; the baseline is CodeMirror's search panel);
// - the completion list for a vault of 10,000 notes and 1,000 tags, after "[[" and a letter and after
//   "#" and a letter (from the source's question to the host to the first task after the frame that
//   shows the list; the library's wait for typing to pause comes before and is printed apart; the
//   baseline is CodeMirror's own filtering over every title and tag);
// - a paste of 1 MB of clipboard HTML converted to Markdown (from the paste event to the first task
//   after the next frame; the baseline pastes the clipboard's plain text).
// Prints p50 and p95 (the median and the slowest for pastes) and a goals line: find and completion
// p95 at most 50 ms, the paste's median at most 300 ms. Usage: node bench/editor-tools.mjs [find|completion|paste]
// (one of them alone; all three when none is named)
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { bundleScript } from '../tests/lib/bundle.mjs';
import { CHROMIUM, chromiumArgs } from '../tests/lib/chromium.mjs';
import { serveEditorPage } from '../tests/e2e/page/editor-page.mjs';
import { percentile } from './app/lib/keystrokes.mjs';
import { cleanUp, deadline, step } from './app/lib/steps.mjs';

const FIND_TRIALS = 30;
const COMPLETION_TRIALS = 30;
const PASTE_TRIALS = 7;
const FIND_GOAL_MS = 50;
const COMPLETION_GOAL_MS = 50;
const PASTE_GOAL_MS = 300;
const STEP_S = 120;
const VIEWPORT = { width: 1280, height: 832 };
const bufferShim = 'globalThis.Buffer ??= { byteLength: (text) => new TextEncoder().encode(text).length };';

// In the page: the vault's 10,000 titles and 1,000 tags with Zipf-like counts.
const vaultScript = `(() => {
  const { notes, writer } = pernoka_corpus.generateVault({ notes: 10000, averageBytes: 300 });
  globalThis.__notes = notes.map((note) => ({ title: note.path.replace(/^.*\\//, '').replace(/\\.md$/, ''), path: note.path }));
  const tags = new Set();
  for (let r = 40; tags.size < 1000; r++) tags.add(r % 4 === 0 ? writer.vocabulary.rank(10 + (r % 40)) + '/' + writer.vocabulary.rank(r) : writer.vocabulary.rank(r));
  globalThis.__tags = [...tags].map((tag, i) => ({ tag, count: Math.max(1, Math.round(5000 / (i + 1))) }));
})();`;

/** 1 MB of clipboard HTML as a browser or office program writes it, with its plain text. */
function clipboardHtml(bytes) {
  const parts = ['<html><head><meta charset="utf-8"><style>p{margin:0}</style></head><body><!--StartFragment-->'];
  let size = parts[0].length;
  for (let i = 0; size < bytes; i++) {
    const block = [
      `<h2 id="s${i}">Раздел ${i}: planning notes</h2>`,
      `<p class="MsoNormal" style="margin:0">Обычный <b>абзац</b> ${i} with <em>emphasis</em>, <a href="https://example.com/p/${i}?q=a&amp;b=c">a link</a>, <code>inline()</code> and <span style="color:#333">text&nbsp;spans</span> that run on.</p>`,
      `<ul><li><input type="checkbox" checked> done ${i}</li><li><input type="checkbox"> open<ul><li>nested <strong>item</strong></li><li>another one</li></ul></li></ul>`,
      `<ol start="3"><li>third</li><li>fourth with <mark>mark</mark></li></ol>`,
      `<blockquote><p>Quoted line ${i}</p></blockquote>`,
      `<table><thead><tr><th>Name</th><th style="text-align:right">Value</th></tr></thead><tbody><tr><td>a|b</td><td>${i}</td></tr><tr><td>c</td><td>${i * 2}</td></tr></tbody></table>`,
      `<pre><code class="language-js">const x${i} = [1, 2, 3].map((n) =&gt; n * 2);\nconsole.log(x${i});</code></pre>`,
      `<p><img src="https://example.com/i/${i}.png" alt="picture ${i}"> <del>old</del> <s>gone</s></p>`,
    ].join('\n');
    parts.push(block);
    size += block.length;
  }
  parts.push('<!--EndFragment--></body></html>');
  const html = parts.join('\n');
  const plain = html.replace(/<[^>]+>/g, ' ').replace(/&[a-z]+;/g, ' ');
  return { html, plain };
}

// In the page: records, for every key pressed anywhere, the time from the key event to the first
// task after the frame that follows the key's release, when the element of `selector` holds the focus.
function listenFieldKeys(selector) {
  globalThis.__samples = [];
  let start = null;
  document.addEventListener('keydown', (event) => void (start = event.target.matches?.(selector) ? event.timeStamp : null), true);
  window.addEventListener('keyup', () => {
    if (start === null) return;
    const from = start;
    start = null;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => globalThis.__samples.push(performance.now() - from);
      channel.port2.postMessage(null);
    });
  });
}

// In the page: records, for every completion list that appears, the time from the source's question
// to the host (`__asked`) and from the last key to the first task after the frame that shows it.
function listenCompletion() {
  globalThis.__lists = [];
  let lastKey = 0;
  document.addEventListener('keydown', (event) => void (lastKey = event.timeStamp), true);
  let shown = false;
  new MutationObserver(() => {
    const open = document.querySelector('.cm-tooltip-autocomplete li') !== null;
    if (open && !shown) {
      const asked = globalThis.__asked;
      const key = lastKey;
      requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const now = performance.now();
          globalThis.__lists.push({ fromAsked: asked === null ? null : now - asked, fromKey: now - key });
        };
        channel.port2.postMessage(null);
      });
    }
    shown = open;
  }).observe(document.body, { subtree: true, childList: true });
}

// In the page: pastes the clipboard data into the editor and answers the time to the first task
// after the next frame, and the document's length after.
function pasteOnce([html, plain]) {
  const view = globalThis.__editor.view;
  const start = 'Вставка:\n\n';
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: start }, selection: { anchor: start.length } });
  view.focus();
  return new Promise((done) =>
    requestAnimationFrame(() =>
      setTimeout(() => {
        const data = new DataTransfer();
        data.setData('text/html', html);
        data.setData('text/plain', plain);
        const began = performance.now();
        view.contentDOM.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = () => done({ ms: performance.now() - began, length: view.state.doc.length });
          channel.port2.postMessage(null);
        });
      }),
    ),
  );
}

async function openPage(editor, scripts) {
  const page = await browser.newPage({ viewport: VIEWPORT });
  page.on('pageerror', (error) => console.error(`page error: ${error.message}`));
  // One script: the corpus bundle's global is seen only by code of the same script.
  if (scripts.length > 0) await page.addInitScript({ content: scripts.join('\n') });
  await page.goto(`${site.baseUrl}/?theme=paper&mode=simple&editor=${editor}&stockKeys=1&tools=1`);
  await page.waitForFunction(() => globalThis.__editor?.view, null, { timeout: 60000 });
  return page;
}

const findField = { stock: '.cm-search input[name=search]', note: '.cm-p-find input[main-field]' };

async function findFigures(editor) {
  const page = await openPage(editor, [bufferShim, corpus, `globalThis.__editorDoc = pernoka_corpus.generateLargeNote(1000000);`]);
  try {
    await page.evaluate(() => {
      const view = globalThis.__editor.view;
      view.dispatch({ selection: { anchor: Math.floor(view.state.doc.length / 2) }, scrollIntoView: true });
      view.focus();
    });
    await page.keyboard.press('Control+f');
    await page.waitForFunction((selector) => document.activeElement?.matches(selector), findField[editor], { timeout: 10000 });
    await page.evaluate(`(${listenFieldKeys.toString()})(${JSON.stringify(findField[editor])})`);
    const samples = [];
    for (let i = 0; i < FIND_TRIALS; i++) {
      await page.evaluate(() => void (globalThis.__samples = []));
      await page.keyboard.press('KeyE');
      await page.waitForTimeout(150);
      samples.push(...(await page.evaluate(() => globalThis.__samples)));
      await page.keyboard.press('Backspace');
      await page.waitForTimeout(150);
    }
    await page.keyboard.press('KeyE');
    await page.waitForTimeout(300);
    const counter = await page.evaluate(() => document.querySelector('.cm-p-find-count')?.textContent ?? '');
    return { samples, counter };
  } finally {
    await page.close();
  }
}

async function completionFigures(editor) {
  const page = await openPage(editor, [bufferShim, corpus, vaultScript, `globalThis.__editorDoc = 'Начало\\n\\n';`]);
  try {
    await page.evaluate(`(${listenCompletion.toString()})()`);
    const figures = {};
    for (const [name, typed] of [
      ['wiki', '[[e'],
      ['tag', '#e'],
    ]) {
      const lists = [];
      let options = 0;
      // The first list of each kind warms the page up and is not counted.
      for (let i = -1; i < COMPLETION_TRIALS; i++) {
        await page.evaluate(() => {
          const view = globalThis.__editor.view;
          view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: 'Начало\n\n' }, selection: { anchor: 8 } });
          view.focus();
          globalThis.__lists = [];
          globalThis.__asked = null;
        });
        await page.waitForTimeout(100);
        await page.keyboard.type(typed);
        const shown = await page.waitForFunction(() => globalThis.__lists.length > 0, null, { timeout: 10000 }).then(() => true, () => false);
        if (!shown) {
          const state = await page.evaluate(() => ({ text: globalThis.__editor.view.state.doc.toString(), options: document.querySelectorAll('.cm-tooltip-autocomplete li').length }));
          throw new Error(`no completion list after typing ${typed} (trial ${i + 1}; the note reads ${JSON.stringify(state.text)}, ${state.options} options shown)`);
        }
        if (i >= 0) lists.push(...(await page.evaluate(() => globalThis.__lists)));
        options = await page.evaluate(() => document.querySelectorAll('.cm-tooltip-autocomplete li').length);
        await page.keyboard.press('Escape');
      }
      figures[name] = { lists, options };
    }
    return figures;
  } finally {
    await page.close();
  }
}

async function pasteFigures(editor) {
  const page = await openPage(editor, []);
  try {
    const samples = [];
    let length = 0;
    for (let i = 0; i < PASTE_TRIALS; i++) {
      const result = await page.evaluate(pasteOnce, [clipboard.html, clipboard.plain]);
      samples.push(result.ms);
      length = result.length;
    }
    return { samples, length };
  } finally {
    await page.close();
  }
}

function line(label, figure, extra = '') {
  console.log(`  ${label.padEnd(58)} ${figure}${extra}`);
}

const quantiles = (samples) => `p50 ${percentile(samples, 0.5).toFixed(1).padStart(7)} ms   p95 ${percentile(samples, 0.95).toFixed(1).padStart(7)} ms`;

const disarm = deadline('editor tools bench', 30 * 60);
const work = await mkdtemp(join(tmpdir(), 'pernoka-editor-tools-bench-'));
const site = await step('building the editor page', STEP_S, () => serveEditorPage(join(work, 'page')));
const corpus = await step('bundling the corpus', STEP_S, () => bundleScript('bench/corpus.ts', 'pernoka_corpus'));
const clipboard = clipboardHtml(1_000_000);
const browser = await step('starting Chromium', 60, () => chromium.launch({ executablePath: CHROMIUM, args: chromiumArgs }));
const goals = [];
let complete = true;
const only = process.argv[2] ?? null;
const runs = (part) => only === null || only === part;
try {
  const names = { stock: 'plain CodeMirror', note: 'note editor' };
  console.log(`clipboard HTML: ${(clipboard.html.length / 1e6).toFixed(2)} M characters`);
  for (const editor of runs('find') ? ['stock', 'note'] : []) {
    const find = await step(`${names[editor]}, find in the 1 MB note`, STEP_S, () => findFigures(editor));
    if (find.samples.length < FIND_TRIALS * 0.9) {
      complete = false;
      line(`${names[editor]}, find: a one-letter query`, `only ${find.samples.length} of ${FIND_TRIALS} measured`);
    } else {
      line(`${names[editor]}, find: a one-letter query in 1 MB`, quantiles(find.samples), editor === 'note' ? `   (${find.counter})` : '');
      if (editor === 'note') {
        const p95 = percentile(find.samples, 0.95);
        goals.push(`find p95 ${p95.toFixed(1)} ms ${p95 <= FIND_GOAL_MS ? 'met' : 'missed'}`);
      }
    }
  }
  for (const editor of runs('completion') ? ['stock', 'note'] : []) {
    const figures = await step(`${names[editor]}, completion over 10,000 notes and 1,000 tags`, STEP_S, () => completionFigures(editor));
    for (const [name, label] of [
      ['wiki', '"[[e" over 10,000 notes'],
      ['tag', '"#e" over 1,000 tags'],
    ]) {
      const { lists, options } = figures[name];
      const fromAsked = lists.map((entry) => entry.fromAsked).filter((ms) => ms !== null);
      if (fromAsked.length < COMPLETION_TRIALS * 0.9) {
        complete = false;
        line(`${names[editor]}, completion ${label}`, `only ${fromAsked.length} of ${COMPLETION_TRIALS} measured`);
        continue;
      }
      const fromKey = percentile(lists.map((entry) => entry.fromKey), 0.5);
      line(`${names[editor]}, completion list ${label}`, quantiles(fromAsked), `   (${options} shown; from the key p50 ${fromKey.toFixed(0)} ms)`);
      if (editor === 'note') {
        const p95 = percentile(fromAsked, 0.95);
        goals.push(`completion ${name} p95 ${p95.toFixed(1)} ms ${p95 <= COMPLETION_GOAL_MS ? 'met' : 'missed'}`);
      }
    }
  }
  for (const editor of runs('paste') ? ['stock', 'note'] : []) {
    const { samples, length } = await step(`${names[editor]}, paste of 1 MB of HTML`, STEP_S, () => pasteFigures(editor));
    const median = percentile(samples, 0.5);
    line(
      `${names[editor]}, paste of 1 MB of clipboard ${editor === 'stock' ? 'text' : 'HTML'}`,
      `median ${median.toFixed(1).padStart(7)} ms   slowest ${Math.max(...samples).toFixed(1).padStart(7)} ms`,
      `   (${(length / 1e6).toFixed(2)} M characters in the note)`,
    );
    if (editor === 'note') goals.push(`paste median ${median.toFixed(0)} ms ${median <= PASTE_GOAL_MS ? 'met' : 'missed'}`);
  }
  console.log(`goals: ${goals.join(', ')} (find and completion p95 <= ${FIND_GOAL_MS} ms, paste median <= ${PASTE_GOAL_MS} ms)`);
} finally {
  await cleanUp('editor tools bench', 60, async () => {
    await browser.close();
    await site.stop();
    await rm(work, { recursive: true, force: true });
  });
  disarm();
}
process.exit(complete ? 0 : 1);
