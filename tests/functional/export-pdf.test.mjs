// PDF export in the real app: the note page printed by the host's print view and written through the
// save dialog; the PDF holds the note's text, and a cancelled dialog writes nothing. A note of the
// vault prints its pictures from the vault, wraps its long code lines and indents its nested lists.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { deflateSync, crc32 } from 'node:zlib';
import { bundleScript } from '../lib/bundle.mjs';
import { App, homeWithVault, removeDir } from './lib/app.mjs';
import { assert, assertEqual, test } from './lib/harness.mjs';

// A 320 × 160 PNG of colour bands.
function bandsPngBytes() {
  const width = 320;
  const height = 160;
  const rows = [];
  for (let y = 0; y < height; y++) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x++) row.set([40 + (x % 200), 90 + (y % 120), 160], 1 + x * 3);
    rows.push(row);
  }
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'latin1');
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, crc]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The same PNG as a data URL the page may show.
function bandsPng() {
  return `data:image/png;base64,${bandsPngBytes().toString('base64')}`;
}

function fixtureNote() {
  const body = readFileSync(new URL('../../packages/app/test/export/fixtures/every-construct.md', import.meta.url), 'utf8').replace(
    '![Схема](Images/scheme.png)',
    `![Полосы](${bandsPng()})`,
  );
  // Enough text after the constructs to run onto a second page.
  const more = Array.from({ length: 40 }, (_, i) => `Абзац продолжения номер ${i + 1}.`);
  return { title: 'План <на> & "после"', body: `${body}\n\n${more.join('\n\n')}`, updatedAt: Date.UTC(2026, 11, 14, 12) };
}

test('a note exported as PDF prints through the host and is written where the save dialog says', async () => {
  const script = await bundleScript('packages/app/test/export/real-host-page.ts');
  const app = await App.launch();
  const out = mkdtempSync(join(tmpdir(), 'pernoka-export-'));
  try {
    await app.session.execute(`${script}\nreturn true;`);
    const target = join(out, 'План.pdf');
    app.answerDialogs({ save: target });
    const got = await app.runAsync((note, name) => globalThis.__pernokaExport.printAndSave(note, name), fixtureNote(), 'План.pdf');
    assert(!got.error, `export failed: ${got.error}`);
    assertEqual(got.value.saved, true, 'the dialog answered saved');
    const pdf = readFileSync(target);
    assertEqual(pdf.length, got.value.size, 'the saved file is the printed PDF');
    assertEqual(pdf.subarray(0, 5).toString(), '%PDF-', 'PDF header');
    const text = execFileSync('pdftotext', ['-layout', target, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
    for (const shown of ['14 декабря 2026 г.', 'План <на> & "после"', 'Абзац с жирным', 'const a = 1 < 2 && "x";', 'Значение', 'Текст сноски', 'Абзац продолжения номер 40']) {
      assert(text.includes(shown), `PDF text lacks ${JSON.stringify(shown)}: ${text.slice(0, 400)}`);
    }
    assert(!text.includes('javascript'), 'a refused link target reached the PDF');
    const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync('pdfinfo', [target], { encoding: 'utf8' }))[1]);
    assert(pages >= 2, `pages: ${pages}`);

    app.answerDialogs({ save: null });
    const cancelled = await app.runAsync((note, name) => globalThis.__pernokaExport.printAndSave(note, name), fixtureNote(), 'Другой.pdf');
    assertEqual(cancelled.value && cancelled.value.saved, false, 'a cancelled dialog answers false');
    assert(!existsSync(join(out, 'Другой.pdf')), 'a cancelled dialog wrote a file');
  } finally {
    removeDir(out);
    await app.close();
  }
});

// The images pdfimages lists: [{page, width, height}].
function pdfImages(file) {
  return execFileSync('pdfimages', ['-list', file], { encoding: 'utf8' })
    .split('\n')
    .slice(2)
    .filter((line) => line.trim() !== '')
    .map((line) => line.trim().split(/\s+/))
    .map(([page, , type, width, height]) => ({ page: Number(page), type, width: Number(width), height: Number(height) }));
}

test('a vault note exported as PDF prints its picture from the vault, wraps long code and indents nested lists', async () => {
  const longLine = `const route = [${Array.from({ length: 40 }, (_, i) => `"точка${i + 1}"`).join(', ')}];`;
  const note = [
    'Поездка по реке.',
    '',
    '![Полосы](Images/bands.png)',
    '',
    '```js {1}',
    longLine,
    '```',
    '',
    '- верхний пункт',
    '  - вложенный пункт',
    '    - ещё глубже',
    '- второй верхний',
  ].join('\n');
  const { home } = homeWithVault({ 'Поездки/Река.md': note, 'Images/bands.png': bandsPngBytes() });
  const app = await App.launch({ home });
  const out = join(home.dir, 'out');
  try {
    await app.waitForVault();
    execFileSync('mkdir', ['-p', out]);
    const target = join(out, 'Река.pdf');
    app.answerDialogs({ save: target });
    const done = await app.runAsync(() => window.__pernokaDebug.controller.exportNoteAs('Поездки/Река.md', 'pdf'));
    assert(!done.error, `export failed: ${done.error}`);
    assert(existsSync(target), `no PDF was written; dialogs: ${JSON.stringify(app.dialogsAsked())}`);
    const pdf = readFileSync(target);
    assertEqual(pdf.subarray(0, 5).toString(), '%PDF-', 'PDF header');

    const images = pdfImages(target).filter((image) => image.type === 'image');
    assert(images.some((image) => image.width === 320 && image.height === 160), `the vault picture is not in the PDF: ${JSON.stringify(images)}`);

    const layout = execFileSync('pdftotext', ['-layout', target, '-'], { encoding: 'utf8' });
    const lines = layout.split('\n');
    // The title comes from the file name: it heads the page.
    assert(layout.includes('Река'), 'the title is missing');
    // The long line is wrapped, not cut: its first and last words stand on different lines.
    const first = lines.findIndex((line) => line.includes('const route'));
    const last = lines.findIndex((line) => line.includes('"точка40"'));
    assert(first >= 0 && last > first, `the long code line lost its end or was not wrapped:\n${layout}`);
    // Nested items are indented under their parents.
    const indent = (word) => {
      const line = lines.find((l) => l.includes(word));
      assert(line !== undefined, `${word} is missing:\n${layout}`);
      return line.search(/\S/);
    };
    assert(indent('вложенный пункт') > indent('верхний пункт'), `the nested item is not indented:\n${layout}`);
    assert(indent('ещё глубже') > indent('вложенный пункт'), `the deeper item is not indented:\n${layout}`);
    assertEqual(indent('второй верхний'), indent('верхний пункт'), 'the second top item sits with the first');
  } finally {
    await app.close();
  }
});
