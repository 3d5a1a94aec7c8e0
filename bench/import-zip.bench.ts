/**
 * Import of a zip archive of 10,000 files (the generated vault's notes, every tenth with a small
 * image beside it): converting it (unpacking included) and writing it into an empty vault in memory,
 * beside fflate's bare unpacking of the same archive measured in the same run.
 */
import { unzipSync, zipSync } from 'fflate';
import { it } from 'vitest';
import { generateVault, seededRandom } from './corpus';
import { MemorySampler, figure, peakRssMb, ratio, rssMb, timed } from './import-figures';

/* eslint-disable @typescript-eslint/no-explicit-any */
const appModule = (name: string): Promise<any> =>
  import(/* @vite-ignore */ new URL(`../packages/app/src/${name}/index.ts`, import.meta.url).href);
const [importModule, notesModule, vault] = await Promise.all(['import', 'notes', 'vault'].map(appModule));
const { applyImport, convertImportSource } = importModule;
const { NoteStore } = notesModule;
const { MemoryVaultStorage } = vault;

const FILES = 10_000;

function archive(): { bytes: Uint8Array; notes: number; images: number } {
  const { notes } = generateVault({ notes: Math.round(FILES * 0.9) });
  const random = seededRandom(7);
  const encoder = new TextEncoder();
  const entries: Record<string, Uint8Array> = {};
  let images = 0;
  notes.forEach((note, i) => {
    entries[`Vault/${note.path}`] = encoder.encode(note.text);
    if (i % 9 === 0 && images < FILES - notes.length) {
      const image = new Uint8Array(4096).map(() => Math.floor(random() * 256));
      entries[`Vault/Images/picture-${i}.png`] = image;
      images++;
    }
  });
  return { bytes: zipSync(entries, { level: 6 }), notes: notes.length, images };
}

it('import of a 10,000-file zip', async () => {
  const { bytes, notes, images } = archive();
  figure('archive', bytes.length / 1e6, 'MB', `(${notes} notes, ${images} images)`);

  const [, unzipMs] = await timed(() => unzipSync(bytes));
  figure('baseline: fflate unzip alone', unzipMs, 'ms');

  const before = rssMb();
  const [bundle, convertMs] = await timed(() => convertImportSource('obsidian', new Map([['Vault.zip', bytes]])));
  figure('convert (unzip + notes and assets)', convertMs, 'ms', `(${bundle.notes.length} notes, ${bundle.assets.length} assets)`);

  const now = () => Date.UTC(2025, 5, 1);
  const store = await NoteStore.open(new MemoryVaultStorage({ now }), { now });
  const sampler = new MemorySampler();
  const [result, applyMs] = await timed(() =>
    applyImport(store, bundle, { onProgress: (done: number) => void (done % 250 === 0 && sampler.sample()) }),
  );
  figure('apply into an empty vault in memory', applyMs, 'ms', `(${result.imported} notes, ${result.attachments} attachments)`);
  figure('apply per file', applyMs / (result.imported + result.attachments), 'ms');
  figure('resident memory before converting', before, 'MB');
  figure('resident memory, peak while applying', sampler.peak, 'MB');
  figure('process peak resident memory', peakRssMb(), 'MB');
  ratio('convert / fflate unzip', convertMs, unzipMs);
  store.pendingRenames.clear();
  await store.close();
});
