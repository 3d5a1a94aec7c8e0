// pdf_render in the real app: a hidden print view without scripts prints a document to PDF, and a
// document that never finishes loading fails at the load limit; neither leaves a file behind.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { App, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

// Renders in the page over the bridge; answers {base64} or {error}.
function render(app, html) {
  return app.runAsync(async (h) => {
    const r = await fetch('ipc://localhost/pdf_render', {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ html: h }),
    });
    if (!r.ok) return { error: JSON.parse(await r.text()), type: r.headers.get('content-type') };
    const bytes = new Uint8Array(await r.arrayBuffer());
    let s = '';
    for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { base64: btoa(s), type: r.headers.get('content-type') };
  }, html);
}

function printFolder(app) {
  return join(app.home.env.XDG_CACHE_HOME, 'ru.tovlo.pernoka', 'print');
}

// X windows whose role marks them as print windows.
function printWindows() {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const ids = [...tree.matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => m[1]);
  return ids.filter((id) => {
    try {
      return /"print-\d+"/.test(execFileSync('xprop', ['-id', id, 'WM_WINDOW_ROLE'], { encoding: 'utf8' }));
    } catch {
      return false;
    }
  });
}

test('pdf_render answers a PDF with the document text; scripts do not run; nothing is left behind', async () => {
  const app = await App.launch();
  const work = mkdtempSync(join(tmpdir(), 'pernoka-print-'));
  try {
    const html =
      '<!doctype html><html lang="ru"><head><meta charset="utf-8"><title>Печать</title>' +
      '<style>body{font-family:serif;font-size:17px}</style></head><body>' +
      '<h1>Отчёт о печати</h1><p>Проверка текста PDF</p>' +
      '<script>document.write("SCRIPT-RAN")</script>' +
      '<img src="data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==" alt="">' +
      '</body></html>';
    const got = await render(app, html);
    assert(got.value && got.value.base64, `pdf_render: ${JSON.stringify(got)}`);
    assertEqual(got.value.type, 'application/octet-stream', 'raw answer');
    const pdf = Buffer.from(got.value.base64, 'base64');
    assertEqual(pdf.subarray(0, 5).toString(), '%PDF-', 'PDF header');
    const file = join(work, 'out.pdf');
    writeFileSync(file, pdf);
    const text = execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' });
    assert(text.includes('Отчёт о печати') && text.includes('Проверка текста PDF'), `PDF text: ${text}`);
    assert(!text.includes('SCRIPT-RAN'), 'a script of the document ran in the print view');
    assertEqual(readdirSync(printFolder(app)), [], 'print folder after the job');
    assertEqual(printWindows(), [], 'print windows after the job');
  } finally {
    removeDir(work);
    await app.close();
  }
});

test('a document that never finishes loading fails at the load limit and leaves no file', async () => {
  // An image that the server never answers keeps the document loading.
  const sockets = new Set();
  const server = createServer(() => {});
  server.on('connection', (s) => sockets.add(s));
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const port = server.address().port;
  const app = await App.launch({ env: { PERNOKA_TEST_PRINT_LOAD_MS: '1500' } });
  try {
    const started = Date.now();
    const got = await render(app, `<!doctype html><p>ждём</p><img src="http://127.0.0.1:${port}/never.png">`);
    assertEqual(got.value && got.value.error, 'печатный документ не успел загрузиться', JSON.stringify(got));
    assert(Date.now() - started >= 1400, 'failed before the limit');
    assertEqual(readdirSync(printFolder(app)), [], 'print folder after the failure');
  } finally {
    await app.close();
    for (const s of sockets) s.destroy();
    server.close();
  }
});
