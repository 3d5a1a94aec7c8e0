/**
 * Conversion of a 200 MB Evernote file whose notes carry base64 images, beside the least any reader
 * must do with it, measured in the same run: one decoding of the bytes into text and Node's own
 * base64 decoding of every data element. Memory is the process's peak while converting.
 */
import { it } from 'vitest';
import { seededRandom } from './corpus';
import { MemorySampler, figure, peakRssMb, ratio, rssMb, timed } from './import-figures';

/* eslint-disable @typescript-eslint/no-explicit-any */
const appModule = (name: string): Promise<any> =>
  import(/* @vite-ignore */ new URL(`../packages/app/src/${name}/index.ts`, import.meta.url).href);
const { convertImportSource, enmlToMarkdown, importEnex } = await appModule('import');

const TARGET_BYTES = 200e6;
const IMAGE_BYTES = 96 * 1024;

/** The file written straight into one buffer of its final size, so that making it leaves no peak of its own. */
function enexFile(): { bytes: Uint8Array; notes: number } {
  const random = seededRandom(11);
  const image = new Uint8Array(IMAGE_BYTES).map(() => Math.floor(random() * 256));
  const encoder = new TextEncoder();
  const out = new Uint8Array(TARGET_BYTES + 1_000_000);
  let size = encoder.encodeInto('<?xml version="1.0" encoding="UTF-8"?>\n<en-export application="Evernote">\n', out).written;
  let notes = 0;
  while (size < TARGET_BYTES) {
    image[0] = notes & 255;
    image[1] = notes >> 8;
    const base64 = Buffer.from(image).toString('base64').replace(/.{76}/g, '$&\n');
    const paragraphs = Array.from({ length: 8 }, (_, i) => `<div>Абзац ${i} заметки ${notes}: <b>важное</b> &amp; <i>прочее</i></div>`).join('');
    const note =
      `<note><title>Заметка ${notes}</title><created>20240301T101500Z</created><tag>импорт</tag>` +
      `<content><![CDATA[<?xml version="1.0" encoding="UTF-8"?><en-note>${paragraphs}<en-media type="image/png" hash="x"/></en-note>]]></content>` +
      `<resource><data encoding="base64">\n${base64}\n</data><mime>image/png</mime><resource-attributes><file-name>scan-${notes}.png</file-name></resource-attributes></resource></note>\n`;
    size += encoder.encodeInto(note, out.subarray(size)).written;
    notes++;
  }
  size += encoder.encodeInto('</en-export>\n', out.subarray(size)).written;
  return { bytes: out.subarray(0, size), notes };
}

function baseline(bytes: Uint8Array): number {
  const text = new TextDecoder().decode(bytes);
  let total = 0;
  for (let at = text.indexOf('<data'); at >= 0; at = text.indexOf('<data', at + 1)) {
    const start = text.indexOf('>', at) + 1;
    const end = text.indexOf('</data>', start);
    total += Buffer.from(text.slice(start, end), 'base64').length;
    at = end;
  }
  return total;
}

it('conversion of a 200 MB Evernote file', async () => {
  const { bytes, notes } = enexFile();
  figure('ENEX file', bytes.length / 1e6, 'MB', `(${notes} notes with one image each)`);
  const before = rssMb();
  const [bundle, convertMs] = await timed(() => importEnex(bytes));
  const peak = peakRssMb();
  figure('convert', convertMs, 'ms', `(${bundle.notes.length} notes, ${bundle.assets.length} images)`);
  figure('convert throughput', bytes.length / 1e6 / (convertMs / 1000), 'MB/s');
  figure('resident memory before converting', before, 'MB');
  figure('process peak resident memory while converting', peak, 'MB');
  figure('peak growth over the file size', (peak - before) / (bytes.length / 1e6), 'x');
  const [decoded, baseMs] = await timed(() => baseline(bytes));
  figure('baseline: decode text + Node base64', baseMs, 'ms', `(${(decoded / 1e6).toFixed(1)} MB of images)`);
  ratio('convert / baseline', convertMs, baseMs);
});

it('conversion of a 200 MB Evernote file note by note, as an import writes it', async () => {
  const { bytes } = enexFile();
  const before = rssMb();
  const sampler = new MemorySampler();
  const [bundle, surveyMs] = await timed(() => convertImportSource('evernote', new Map([['export.enex', bytes]])));
  sampler.sample();
  const [images, piecesMs] = await timed(() => {
    let count = 0;
    for (const piece of bundle.pieces()) {
      count += piece.assets.length;
      sampler.sample();
    }
    return count;
  });
  figure('preview pass (names and counts)', surveyMs, 'ms', `(${bundle.notes.length} notes, ${bundle.assets.length} images)`);
  figure('pieces pass (every note and image again)', piecesMs, 'ms', `(${images} images)`);
  figure('resident memory growth, sampled per note', sampler.peak - before, 'MB');
  figure('growth over the file size', (sampler.peak - before) / (bytes.length / 1e6), 'x');
});

it('markup that never closes costs what ordinary markup of its size costs', async () => {
  const size = 2_000_000;
  const fill = (unit: string) => unit.repeat(Math.ceil(size / unit.length)).slice(0, size);
  const cases: [string, string][] = [
    ['ordinary markup', fill('<div>Абзац <b>важное</b> &amp; <i>прочее</i></div>')],
    ['opening tags never closed', fill('<b>x')],
    ['tag starts without ">"', fill('<b')],
    ['links without a closing tag', fill('<a href="x">')],
    ['a line of blanks', `a${' '.repeat(size)}b`],
  ];
  const [, base] = await timed(() => enmlToMarkdown(cases[0][1]));
  figure('markup 2 MB: ordinary', base, 'ms');
  for (const [name, text] of cases.slice(1)) {
    const [, ms] = await timed(() => enmlToMarkdown(text));
    figure(`markup 2 MB: ${name}`, ms, 'ms');
    ratio(`${name} / ordinary`, ms, base);
  }
});
