// A typed letter's cost by the note's length, in the real web view: the test build under WebKitWebDriver
// opens a 3-line note, a 5,000-line note and the 1 MB note of bench/corpus.ts from a real vault in the
// note editor screen, and types letters at the end and in the middle of each. The floor of the same run:
// a plain CodeMirror view (the library's Markdown, default highlighting and keys) with the same texts in
// the same web view, laid over the screen. A sample runs from the key event's time stamp to the first task
// after the frame that follows the key's first change of the editor's DOM, measured inside the page, as
// bench/host/editor_paint_webview.mjs does. The cases take turns in rounds, so that a change of the
// machine's load falls on all of them alike. Prints p50 and p95 per case, the ratios to the 3-line note
// at the same place and to the plain view with the same text, and a goals line (p95 at most 1.3 times
// the 3-line note's and 1.5 times the plain view's); exits non-zero only when it could not measure.
//
//   xvfb-run -a dbus-run-session -- node bench/host/editor_keys_webview.mjs [BUILD_DIR]
import { runInThisContext } from 'node:vm';
import { bundleScript } from '../../tests/lib/bundle.mjs';
import { App, buildDir, element, reporting, sleep, typeKeys } from './lib/app-bench.mjs';

const ROUNDS = 4;
const KEYS = 25;
const PAUSE_MS = 40;
const TO_SHORT = 1.3;
const TO_PLAIN = 1.5;

function percentile(samples, q) {
  const sorted = [...samples].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}

/**
 * In the page: records a sample for every key pressed inside the observed element (`__observe(el)`
 * picks it), from the key event's time stamp to the first task after the frame that follows the key's
 * first change of that element's DOM.
 */
function listenKeys() {
  globalThis.__samples = [];
  if (globalThis.__observe) return;
  let start = null;
  let target = null;
  const changed = () => {
    if (start === null) return;
    const from = start;
    start = null;
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => globalThis.__samples.push(performance.now() - from);
      channel.port2.postMessage(null);
    });
  };
  const observer = new MutationObserver(changed);
  window.addEventListener('keydown', (event) => void (target?.contains(event.target) && (start = event.timeStamp)), true);
  globalThis.__observe = (element) => {
    observer.disconnect();
    target = element;
    start = null;
    observer.observe(element, { subtree: true, childList: true, characterData: true });
  };
}

/**
 * In the page: the caret of the view at the end of the text or of its middle line, scrolled into view,
 * the view focused and its content observed.
 */
function placeCaret(which, where) {
  const debug = window.__pernokaDebug;
  const view = which === 'stock' ? globalThis.__stockView : debug.editorView();
  const doc = view.state.doc;
  const at = where === 'end' ? doc.length : doc.line(Math.ceil(doc.lines / 2)).to;
  view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
  view.focus();
  globalThis.__observe(view.contentDOM);
  return doc.lines;
}

await reporting(async () => {
  runInThisContext(await bundleScript('bench/corpus.ts', 'pernoka_corpus'));
  const big = globalThis.pernoka_corpus.generateLargeNote(1_000_000);
  const notes = [
    { label: '3-line note', file: 'Короткая.md', text: '# Короткая\n\nПервая строка заметки.\nВторая строка заметки.\nТретья строка заметки.' },
    // Each titled by its file name, so that no rename to its title moves it while it is measured.
    { label: '5,000-line note', file: 'Пять тысяч строк.md', text: `# Пять тысяч строк\n\n${big.split('\n').slice(2, 5000).join('\n')}` },
    { label: '1 MB note', file: 'Большая.md', text: `# Большая\n\n${big.split('\n').slice(2).join('\n')}` },
  ];
  const { homeWithVault } = await import('../../tests/functional/lib/app.mjs');
  const { home } = homeWithVault(Object.fromEntries(notes.map((note) => [note.file, note.text])));
  console.log(`a typed letter by the note's length in the real web view (${buildDir}); ${ROUNDS} rounds of ${KEYS} keys per case`);
  const app = await App.launch({ home });
  const samples = new Map();
  const add = (key, more) => samples.set(key, [...(samples.get(key) ?? []), ...more]);
  try {
    await app.waitFor(() => {
      const debug = window.__pernokaDebug;
      return !!debug && !debug.controller.getState().booting && debug.controller.vaultRef !== null;
    }, 60_000);
    await app.session.execute(`(${listenKeys})()`, []);
    for (let round = 0; round < ROUNDS; round++) {
      for (const note of notes) {
        await app.run((file) => window.__pernokaDebug.controller.openNote(file), note.file);
        // The note's own text in the editor, told by its length: the body without the title line, with
        // the letters typed in earlier rounds.
        const length = [Math.floor(note.text.length * 0.8), note.text.length + 1000];
        const opened = await app.session.executeAsync(
          `const [least, most] = arguments[0];
           const done = arguments[arguments.length - 1];
           const end = Date.now() + 25000;
           const poll = () => {
             const view = window.__pernokaDebug.editorView();
             if (view && view.state.doc.length >= least && view.state.doc.length <= most && document.querySelector('.pa-editor .cm-content .cm-line')) done(true);
             else if (Date.now() > end) done(view ? view.state.doc.length : -1);
             else setTimeout(poll, 100);
           };
           poll();`,
          [length],
        );
        if (opened !== true) throw new Error(`${note.file} did not open in the editor (it holds ${opened} characters, not ${length.join('–')})`);
        await sleep(round === 0 ? 1500 : 600);
        const content = await element(app, '.pa-editor .cm-content');
        for (const where of ['end', 'middle']) {
          note.lines = await app.session.execute(`return (${placeCaret})('note', arguments[0])`, [where]);
          await sleep(500);
          add(`note ${note.label} ${where}`, await typeKeys(app, content, KEYS, PAUSE_MS));
        }
        // The plain view over the screen, with the same text as the note editor now holds.
        await app.run(() => {
          const box = document.createElement('div');
          box.id = 'bench-stock';
          box.style.cssText = 'position:fixed;left:0;top:0;width:760px;height:100vh;z-index:99;background:#fff';
          document.body.append(box);
          const text = window.__pernokaDebug.editorView().state.doc.toString();
          globalThis.__stockView = window.__pernokaDebug.mountStockEditor(box, text);
          globalThis.__stockView.dom.style.height = '100%';
        });
        await sleep(600);
        const stock = await element(app, '#bench-stock .cm-content');
        for (const where of ['end', 'middle']) {
          await app.session.execute(`return (${placeCaret})('stock', arguments[0])`, [where]);
          await sleep(500);
          add(`stock ${note.label} ${where}`, await typeKeys(app, stock, KEYS, PAUSE_MS));
        }
        await app.run(() => {
          globalThis.__stockView.destroy();
          document.getElementById('bench-stock').remove();
        });
      }
    }
  } finally {
    await app.close();
  }

  let measured = true;
  const figures = (key) => {
    const all = samples.get(key) ?? [];
    if (all.length < ROUNDS * KEYS * 0.9) {
      measured = false;
      return null;
    }
    return { p50: percentile(all, 0.5), p95: percentile(all, 0.95), n: all.length };
  };
  const line = (label, own, ...against) => {
    if (!own) return `  ${label.padEnd(44)} too few samples`;
    const ratios = against
      .filter(([, base]) => base)
      .map(([name, base]) => `  p95 ${(own.p95 / base.p95).toFixed(2)}x ${name}`)
      .join('');
    return `  ${label.padEnd(44)} p50 ${own.p50.toFixed(2).padStart(7)} ms   p95 ${own.p95.toFixed(2).padStart(7)} ms${ratios}`;
  };
  const goals = [];
  for (const note of notes) console.log(`${note.label}: ${note.lines ?? '?'} lines, ${note.text.length} characters`);
  for (const where of ['end', 'middle']) {
    const short = figures(`note ${notes[0].label} ${where}`);
    for (const note of notes) {
      const own = figures(`note ${note.label} ${where}`);
      const plain = figures(`stock ${note.label} ${where}`);
      console.log(line(`plain view, ${note.label}, ${where}`, plain));
      console.log(line(`note screen, ${note.label}, ${where}`, own, ['the 3-line note', note === notes[0] ? null : short], ['the plain view', plain]));
      if (note === notes[0] || !own || !short || !plain) continue;
      const met = own.p95 <= TO_SHORT * short.p95 && own.p95 <= TO_PLAIN * plain.p95;
      goals.push(`${note.label} ${where} ${met ? 'met' : 'missed'}`);
    }
  }
  console.log(`goals: ${goals.join(', ')} (p95 <= ${TO_SHORT}x the 3-line note and <= ${TO_PLAIN}x the plain view)`);
  if (!measured) throw new Error('too few samples');
});
