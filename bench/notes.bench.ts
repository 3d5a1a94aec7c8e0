/**
 * Note store benchmark on the generated 10,000-note vault in memory: opening
 * cold (no snapshot), from a fresh snapshot and from a stale one (one file
 * touched), and save + refresh of one note, with the cold build of SQLite FTS5
 * (through python3) over the same notes measured in the same run.
 */
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { it } from 'vitest';
import { generateVault, seededRandom } from './corpus';

// The page modules are loaded at run time: the bench project does not compile the app's sources itself.
/* eslint-disable @typescript-eslint/no-explicit-any */
const appModule = (name: string): Promise<any> =>
  import(/* @vite-ignore */ new URL(`../packages/app/src/${name}/index.ts`, import.meta.url).href);
const [notesModule, vault, model] = await Promise.all(['notes', 'vault', 'model'].map(appModule));
const { NoteStore } = notesModule;
const { summarizeNote } = model;
const { MemoryVaultStorage, STORE_INDEX_PATH } = vault;

const SAVES = 300;

function percentiles(samples: number[]): { p50: number; p95: number } {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { p50: at(0.5), p95: at(0.95) };
}

function median(samples: number[]): number {
  return percentiles(samples).p50;
}

function figure(name: string, value: number, unit: string, note = ''): void {
  console.log(`${name.padEnd(44)} ${value.toFixed(unit === 'MB' ? 1 : 2).padStart(10)} ${unit}${note ? `  ${note}` : ''}`);
}

function ratio(name: string, ours: number, base: number): void {
  console.log(`${`ratio ${name}`.padEnd(44)} ${(ours / base).toFixed(3).padStart(10)} x`);
}

async function timed<T>(run: () => Promise<T>): Promise<[T, number]> {
  const start = performance.now();
  const value = await run();
  return [value, performance.now() - start];
}

const FTS5_BUILD = String.raw`
import json, sqlite3, sys, time
rows = [json.loads(line) for line in open(sys.argv[1], encoding='utf-8')]
db = sqlite3.connect(':memory:')
start = time.perf_counter()
db.execute("CREATE VIRTUAL TABLE notes USING fts5(path, body, tokenize='unicode61')")
with db:
    db.executemany('INSERT INTO notes(path, body) VALUES (?, ?)', ((r['path'], r['body']) for r in rows))
print(json.dumps({'build': (time.perf_counter() - start) * 1000}))
`;

function fts5ColdBuild(notes: { path: string; text: string }[]): number | null {
  const dir = mkdtempSync(join(tmpdir(), 'pernoka-notes-bench-'));
  try {
    const file = join(dir, 'corpus.jsonl');
    writeFileSync(file, notes.map((note) => JSON.stringify({ path: note.path, body: note.text })).join('\n'));
    const out = execFileSync('python3', ['-c', FTS5_BUILD, file], { maxBuffer: 1 << 20 }).toString();
    return (JSON.parse(out) as { build: number }).build;
  } catch (error) {
    console.log(`FTS5 baseline unavailable: ${(error as Error).message}`);
    return null;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

it('note store figures', async () => {
  const { notes } = generateVault();
  let clock = Date.UTC(2025, 5, 1);
  const now = () => clock;
  const storage = new MemoryVaultStorage({ now });
  const encoder = new TextEncoder();
  let bytes = 0;
  for (const note of notes) {
    const data = encoder.encode(note.text);
    bytes += data.length;
    storage.writeSync(note.path, data);
    storage.files.get(note.path).mtime = note.mtime;
  }
  figure('corpus notes', notes.length, 'notes');
  figure('corpus size', bytes / 1e6, 'MB');

  // What a rebuild derives from every note, without the store and the index around it.
  const texts = notes.map((note) => new TextDecoder().decode(encoder.encode(note.text)));
  const [, summaryMs] = await timed(async () => {
    let words = 0;
    for (const text of texts) {
      const summary = summarizeNote(text);
      words += summary.wordCount + summary.plain.length;
    }
    return words;
  });
  figure('summaries with plain text (10k notes)', summaryMs, 'ms');

  const cold = storage.clone();
  const [, coldMs] = await timed(() => NoteStore.open(cold, { now }));
  figure('open cold (rebuild + snapshot write)', coldMs, 'ms');
  figure('snapshot size', cold.files.get(STORE_INDEX_PATH).data.length / 1e6, 'MB');

  const fresh: number[] = [];
  for (let i = 0; i < 3; i++) {
    const image = cold.clone();
    fresh.push((await timed(() => NoteStore.open(image, { now })))[1]);
  }
  figure('open fresh snapshot (median of 3)', median(fresh), 'ms', '(target <= 300 ms)');

  const stale = cold.clone();
  clock += 60_000;
  stale.writeSync(notes[17].path, encoder.encode(`${notes[17].text}\ntouched`));
  const [, staleMs] = await timed(() => NoteStore.open(stale, { now }));
  figure('open stale snapshot (one file touched)', staleMs, 'ms');

  const store = await NoteStore.open(cold.clone(), { now });
  const random = seededRandom(99);
  const samples: number[] = [];
  for (let i = 0; i < SAVES; i++) {
    const note = notes[Math.floor(random() * notes.length)];
    const current: string = store.metaOf(note.path).body;
    clock += 700;
    const start = performance.now();
    await store.write(note.path, `${current}\nedit ${i}`);
    await store.refresh(note.path);
    samples.push(performance.now() - start);
  }
  const save = percentiles(samples);
  figure('save + refresh p50', save.p50, 'ms');
  figure('save + refresh p95', save.p95, 'ms', '(target <= 16 ms)');
  store.pendingRenames.clear();
  await store.close();

  const fts = fts5ColdBuild(notes);
  if (fts !== null) {
    figure('FTS5 cold build 10k', fts, 'ms');
    ratio('open cold / FTS5 build', coldMs, fts);
    ratio('summaries with plain text / FTS5 build', summaryMs, fts);
    ratio('open fresh / FTS5 build', median(fresh), fts);
    ratio('open stale / FTS5 build', staleMs, fts);
    ratio('save + refresh p95 / FTS5 build', save.p95, fts);
  }
});
