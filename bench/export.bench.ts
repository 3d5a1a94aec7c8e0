/**
 * Export: a 1 MB note as an HTML page and as a DOCX package, and everything as zip for the
 * 10,000-note vault (every tenth note showing a picture of its own), beside fflate zipping the same
 * entries alone in the same run.
 */
import { zipSync } from 'fflate';
import { it } from 'vitest';
import { generateLargeNote, generateVault, seededRandom } from './corpus';
import { figure, ratio, timed } from './import-figures';

/* eslint-disable @typescript-eslint/no-explicit-any */
const appModule = (name: string): Promise<any> =>
  import(/* @vite-ignore */ new URL(`../packages/app/src/${name}/index.ts`, import.meta.url).href);
const [exportModule, notesModule, vault] = await Promise.all(['export', 'notes', 'vault'].map(appModule));
const { exportBundle, renderDocx, renderHtmlPage } = exportModule;
const { NoteStore } = notesModule;
const { MemoryVaultStorage } = vault;

/** The fastest of a few runs after a warm-up. */
async function best(runs: number, fn: () => unknown): Promise<number> {
  await fn();
  let fastest = Infinity;
  for (let i = 0; i < runs; i++) fastest = Math.min(fastest, (await timed(fn))[1]);
  return fastest;
}

it('a 1 MB note as HTML and DOCX', async () => {
  const body = generateLargeNote(1_000_000);
  const note = { title: 'Большая заметка', body, updatedAt: Date.UTC(2025, 0, 1) };
  figure('note', new TextEncoder().encode(body).length / 1e6, 'MB');
  const htmlMs = await best(5, () => renderHtmlPage(note));
  const docxMs = await best(5, () => renderDocx(note));
  figure('HTML page', htmlMs, 'ms');
  figure('DOCX package', docxMs, 'ms');
  console.log(`goals: HTML ${htmlMs <= 100 ? 'met' : 'missed'} (${htmlMs.toFixed(1)} of 100 ms), DOCX ${docxMs <= 200 ? 'met' : 'missed'} (${docxMs.toFixed(1)} of 200 ms)`);
});

it('everything as zip for 10,000 notes', async () => {
  const { notes } = generateVault({ notes: 10_000 });
  const random = seededRandom(11);
  const files: Record<string, string | Uint8Array> = {};
  notes.forEach((note, i) => {
    if (i % 10 === 0) {
      const picture = `Images/picture-${i}.png`;
      files[picture] = new Uint8Array(4096).map(() => Math.floor(random() * 256));
      files[note.path] = `${note.text}\n\n![картинка](${picture})\n`;
    } else {
      files[note.path] = note.text;
    }
  });
  const now = () => Date.UTC(2025, 5, 1);
  const storage = new MemoryVaultStorage({ now, files });
  const store = await NoteStore.open(storage, { now });
  const paths = notes.map((note) => note.path);

  const [zip, bundleMs] = await timed(() => exportBundle(store, paths));
  // The same entries zipped by fflate alone: the notes as read, then the pictures.
  const encoder = new TextEncoder();
  const entries: Record<string, Uint8Array> = Object.create(null);
  for (const [name, content] of Object.entries(files)) if (name.endsWith('.md')) entries[name] = encoder.encode(content as string);
  for (const [name, content] of Object.entries(files)) if (!name.endsWith('.md')) entries[name] = content as Uint8Array;
  const [, zipMs] = await timed(() => zipSync(entries, { level: 6 }));
  figure('archive', zip.length / 1e6, 'MB', `(${Object.keys(entries).length} entries)`);
  figure('baseline: fflate zip of the same entries', zipMs, 'ms');
  figure('everything as zip', bundleMs, 'ms');
  ratio('everything as zip / fflate zip', bundleMs, zipMs);
  console.log(`goals: zip ${bundleMs <= 2 * zipMs ? 'met' : 'missed'} (${(bundleMs / zipMs).toFixed(2)} of 2.00 x)`);
});
