/**
 * Search benchmark: builds the index over a generated 10,000-note vault and
 * prints build, snapshot, update, query and heap figures, with MiniSearch and
 * SQLite FTS5 (through python3) measured in the same run on the same notes.
 */
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import MiniSearch from 'minisearch';
import { it } from 'vitest';
import { generateLargeNote, generateVault, seededRandom, type CorpusNote } from './corpus';

// The page modules are loaded at run time: the bench project does not compile the app's sources itself.
/* eslint-disable @typescript-eslint/no-explicit-any */
type NoteRecord = Record<string, any> & { id: string; path: string; title: string; body: string; updatedAt: number };
type SearchMode = 'speed' | 'memory';
const appModule = (name: string): Promise<any> => import(/* @vite-ignore */ new URL(`../packages/app/src/${name}/index.ts`, import.meta.url).href);
const [markdown, model, search, vault] = await Promise.all(['markdown', 'model', 'search', 'vault'].map(appModule));
const { parseBlockMarkdown } = markdown;
const { normalizeTerm, plainText, splitFrontmatter, summarizeNote } = model;
const { SearchIndex, parseQuery } = search;
const { noteStemOf } = vault;
type SearchIndex = InstanceType<typeof SearchIndex>;

setFlagsFromString('--expose-gc');
const gc = runInNewContext('gc') as () => void;

function heapUsed(): number {
  for (let i = 0; i < 3; i++) gc();
  return process.memoryUsage().heapUsed;
}

function time<T>(run: () => T): [T, number] {
  const start = performance.now();
  const value = run();
  return [value, performance.now() - start];
}

/** The fastest of three runs (the first also warms the code up). */
function best<T>(run: () => T): [T, number] {
  let result = time(run);
  for (let i = 0; i < 2; i++) {
    const next = time(run);
    if (next[1] < result[1]) result = next;
  }
  return result;
}

function percentiles(samples: number[]): { p50: number; p95: number } {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { p50: at(0.5), p95: at(0.95) };
}

const lines: string[] = [];
function figure(name: string, value: number, unit: string, note = ''): void {
  const line = `${name.padEnd(44)} ${value.toFixed(unit === 'MB' ? 1 : 2).padStart(10)} ${unit}${note ? `  ${note}` : ''}`;
  lines.push(line);
  console.log(line);
}
function ratio(name: string, ours: number, base: number, target?: string): void {
  const line = `${`ratio ${name}`.padEnd(44)} ${(ours / base).toFixed(2).padStart(10)} x${target ? `  (target ${target})` : ''}`;
  lines.push(line);
  console.log(line);
}

/** The record the note store builds from a text, without its service metadata. */
function recordOf(note: CorpusNote): NoteRecord {
  const summary = summarizeNote(note.text);
  const fm = summary.frontmatter;
  return {
    id: fm?.getString('id') ?? note.path,
    path: note.path,
    title: summary.title || noteStemOf(note.path),
    snippet: summary.snippet,
    createdAt: fm?.getNumber('created') ?? note.mtime,
    updatedAt: fm?.getNumber('updated') ?? note.mtime,
    pinned: false,
    archived: false,
    tags: [...new Set([...(fm?.getList('tags') ?? []).map((tag: string) => tag.replace(/^#/, '')), ...summary.tags])],
    encrypted: false,
    hasImage: summary.hasImage,
    hasFile: summary.hasFile,
    hasTodo: summary.hasTodo,
    hasLink: summary.hasLink,
    wordCount: summary.wordCount,
    body: note.text,
  };
}

const FTS5_BUILD = String.raw`
import json, sqlite3, sys, time
rows = [json.loads(line) for line in open(sys.argv[1], encoding='utf-8')]
db = sqlite3.connect(':memory:')
db.execute("CREATE VIRTUAL TABLE notes USING fts5(title, body, tokenize='unicode61')")
start = time.perf_counter()
with db:
    db.executemany('INSERT INTO notes(title, body) VALUES (?, ?)', ((r['title'], r['body']) for r in rows))
print((time.perf_counter() - start) * 1000)
`;

const FTS5_SCRIPT = String.raw`
import json, sqlite3, sys, time
corpus, queries = sys.argv[1], sys.argv[2]
db = sqlite3.connect(':memory:')
rows = [json.loads(line) for line in open(corpus, encoding='utf-8')]
build = None
for attempt in range(2):
    db.execute('DROP TABLE IF EXISTS notes')
    db.execute("CREATE VIRTUAL TABLE notes USING fts5(title, body, tokenize='unicode61')")
    start = time.perf_counter()
    with db:
        db.executemany('INSERT INTO notes(title, body) VALUES (?, ?)', ((r['title'], r['body']) for r in rows))
    took = (time.perf_counter() - start) * 1000
    build = took if build is None else min(build, took)
out = {'build': build, 'queries': {}}
for kind, texts in json.load(open(queries, encoding='utf-8')).items():
    samples = []
    for text in texts[:5]:
        db.execute('SELECT rowid FROM notes WHERE notes MATCH ? ORDER BY rank LIMIT 200', (text,)).fetchall()
    for text in texts:
        s = time.perf_counter()
        db.execute('SELECT rowid FROM notes WHERE notes MATCH ? ORDER BY rank LIMIT 200', (text,)).fetchall()
        samples.append((time.perf_counter() - s) * 1000)
    out['queries'][kind] = samples
print(json.dumps(out))
`;

it('search index figures', async () => {
  // Single notes first, while the heap is small.
  for (const mb of [1, 5]) {
    const text = generateLargeNote(mb * 1_000_000);
    summarizeNote(text);
    const [, ms] = best(() => summarizeNote(text));
    const [, plainMs] = best(() => plainText(splitFrontmatter(text).body));
    const [, parseMsLarge] = best(() => parseBlockMarkdown(splitFrontmatter(text).body));
    figure(`summarizeNote of a ${mb} MB note, best of 3`, ms, 'ms');
    figure(`plain text of a ${mb} MB note, best of 3`, plainMs, 'ms');
    figure(`parseBlockMarkdown of a ${mb} MB note, best of 3`, parseMsLarge, 'ms');
  }
  const hostile: Record<string, string> = {
    '1 MB of *_**__ runs': '*_**__'.repeat(175_000),
    '10,000 unclosed [[': '[['.repeat(10_000),
    'unclosed fence': `\`\`\`\n${'code [[x]] #tag `y`\n'.repeat(50_000)}`,
    '200 KB line': 'слово [a](b *c _d '.repeat(11_000),
  };
  for (const [name, text] of Object.entries(hostile)) {
    const [, ms] = best(() => {
      const summary = summarizeNote(text);
      void summary.plain;
      parseBlockMarkdown(text);
    });
    figure(`summarize + plain + parse (best of 3): ${name}`, ms, 'ms');
  }

  const [{ notes, writer }, generateMs] = time(() => generateVault());
  const corpusBytes = notes.reduce((sum, note) => sum + Buffer.byteLength(note.text), 0);
  figure('corpus notes', notes.length, 'notes');
  figure('corpus size', corpusBytes / 1e6, 'MB');
  figure('corpus generation', generateMs, 'ms');

  const [records, summarizeMs] = time(() => notes.map(recordOf));
  figure('summarizeNote of every note (store side)', summarizeMs, 'ms');

  // Queries: words of the generated vocabulary, typed whole or as prefixes.
  const random = seededRandom(99);
  const vocab = writer.vocabulary;
  const pickRank = (lo: number, hi: number) => vocab.rank(lo + Math.floor(random() * (hi - lo)));
  const prefix = (word: string) => word.slice(0, Math.min(word.length, 3 + Math.floor(random() * 2)));
  const oneWord = Array.from({ length: 200 }, () => pickRank(50, 3000));
  const twoPrefix = Array.from({ length: 200 }, () => `${prefix(pickRank(10, 400))} ${prefix(pickRank(10, 400))}`);
  const commonTags = writer.tags.slice(0, 20);
  const filtered = Array.from(
    { length: 200 },
    () => `${pickRank(20, 800)} tag:${commonTags[Math.floor(random() * commonTags.length)]} before:${2021 + Math.floor(random() * 4)}-0${1 + Math.floor(random() * 9)}`,
  );

  // The same titles and plain texts for both baselines (plain text computed outside their timing).
  const plains = records.map((record: NoteRecord) => ({ id: record.id, title: record.title, text: plainText(splitFrontmatter(record.body).body) }));
  const dir = mkdtempSync(join(tmpdir(), 'pernoka-bench-'));
  const corpusFile = join(dir, 'corpus.jsonl');
  writeFileSync(corpusFile, plains.map((doc: { title: string; text: string }) => JSON.stringify({ title: doc.title, body: doc.text })).join('\n'));
  // FTS5 builds run between ours, so that both meet the same load of a shared machine.
  const ftsBuilds: number[] = [];
  const ftsBuild = () => {
    try {
      ftsBuilds.push(Number(execFileSync('python3', ['-c', FTS5_BUILD, corpusFile]).toString()));
    } catch (error) {
      console.log(`FTS5 build unavailable: ${(error as Error).message}`);
    }
  };

  const buildMs: Record<SearchMode, number> = { speed: 0, memory: 0 };
  const heap: Record<SearchMode, number> = { speed: 0, memory: 0 };
  // Builds are timed twice and the faster run kept: the machine may be shared with other work.
  // A rebuild takes records, tags and links at once (the list can show) and makes the postings in
  // background steps; the build figure is both, the postings made at once.
  const whole = (built: SearchIndex) => {
    built.rebuild(records);
    built.terms();
  };
  const buildOnce = (mode: SearchMode): SearchIndex => {
    const before = heapUsed();
    const built = new SearchIndex(mode);
    [, buildMs[mode]] = time(() => whole(built));
    heap[mode] = heapUsed() - before;
    const again = new SearchIndex(mode);
    const [, second] = time(() => whole(again));
    buildMs[mode] = Math.min(buildMs[mode], second);
    const [, listMs] = best(() => new SearchIndex(mode).rebuild(records));
    figure(`build 10k (${mode}), best of 2`, buildMs[mode], 'ms');
    figure(`  of which records, tags, links (${mode}), best of 3`, listMs, 'ms');
    figure(`heap after build (${mode})`, heap[mode] / 1e6, 'MB');
    return built;
  };
  ftsBuild();
  buildOnce('memory');
  ftsBuild();
  let index: SearchIndex | null = buildOnce('speed');
  ftsBuild();
  figure('terms in the index', index.terms().length, 'terms');

  let snapshotLoadMs = 0;
  {
    const [snapshot, toJsonMs] = time(() => JSON.stringify(index.toJSON()));
    figure('toJSON + stringify', toJsonMs, 'ms');
    figure('toJSON size', Buffer.byteLength(snapshot) / 1e6, 'MB');
    const [parsed, parseMs] = time(() => JSON.parse(snapshot) as unknown);
    figure('JSON.parse of the snapshot', parseMs, 'ms');
    // A load takes the records at once and makes the term postings later; a search before they
    // exist reads its words from the plain texts.
    let ok = true;
    let loadMs = Number.POSITIVE_INFINITY;
    let firstSearchMs = Number.POSITIVE_INFINITY;
    let postingsMs = Number.POSITIVE_INFINITY;
    let builtSearchMs = Number.POSITIVE_INFINITY;
    // A common word of the vocabulary, as a user types one: found in most notes.
    const common = parseQuery(vocab.rank(40));
    for (let i = 0; i < 3; i++) {
      const loaded = new SearchIndex('speed');
      const [taken, ms] = time(() => loaded.loadSnapshot(parsed));
      const [, first] = time(() => loaded.search(common));
      const [, postings] = time(() => loaded.terms());
      const [, built] = time(() => loaded.search(common));
      ok &&= taken;
      if (ms + postings < loadMs + postingsMs) [loadMs, postingsMs] = [ms, postings];
      firstSearchMs = Math.min(firstSearchMs, first);
      builtSearchMs = Math.min(builtSearchMs, built);
    }
    figure('loadSnapshot (records, tags, links), best of 3', loadMs, 'ms', ok ? '' : 'REFUSED');
    figure('postings of the load made at once, best of 3', postingsMs, 'ms');
    figure('search of a common word before them, best of 3', firstSearchMs, 'ms');
    figure('the same search once they are made, best of 3', builtSearchMs, 'ms');
    ratio('search before the postings / after', firstSearchMs, builtSearchMs);
    snapshotLoadMs = loadMs + postingsMs;
    // As the search box does it: the words are read ahead from the moment they are typed, and the
    // search runs 120 ms later, while the postings are made in background steps.
    const typed: number[] = [];
    for (let i = 0; i < 3; i++) {
      const loaded = new SearchIndex('speed');
      loaded.loadSnapshot(parsed);
      await new Promise((resolve) => setTimeout(resolve, 30));
      const start = performance.now();
      loaded.prepareSearch(common);
      await new Promise((resolve) => setTimeout(resolve, 120));
      loaded.search(common);
      typed.push(performance.now() - start);
      loaded.stopBackgroundWork();
    }
    figure('first search after a load, typed -> results, best of 3', Math.min(...typed), 'ms', '(target <= 300 ms, the 120 ms wait included)');
  }
  heapUsed();

  const updates: number[] = [];
  for (let i = 0; i < 300; i++) {
    const note = notes[Math.floor(random() * notes.length)];
    const record = recordOf({ ...note, text: `${note.text}\nправка ${i} ${pickRank(0, 5000)}` });
    const [, ms] = time(() => index.update(record));
    updates.push(ms);
  }
  const update = percentiles(updates.slice(20));
  figure('update of one note p50', update.p50, 'ms');
  figure('update of one note p95', update.p95, 'ms');

  const now = Date.UTC(2025, 4, 15);
  heapUsed();
  // A common word with a phrase of two neighbouring words of some note, and a common word without
  // another: their texts are read only for the notes that can still make the 200 hits.
  const phrased = Array.from({ length: 200 }, () => {
    const words = plains[Math.floor(random() * plains.length)].text.split(/[^\p{L}]+/u).filter((word: string) => word.length > 2);
    const at = Math.floor(random() * Math.max(1, words.length - 1));
    return `${prefix(pickRank(10, 400))} "${words[at] ?? 'и'} ${words[at + 1] ?? 'в'}"`;
  });
  const excluding = Array.from({ length: 200 }, () => `${prefix(pickRank(10, 400))} -${pickRank(10, 400)}`);
  const runQueries = (texts: string[], readFragments = 0) => {
    for (const text of texts.slice(0, 10)) index.search(parseQuery(text, now));
    const samples: number[] = [];
    let hits = 0;
    for (const text of texts) {
      const [result, ms] = time(() => {
        const found = index.search(parseQuery(text, now));
        for (const hit of found.slice(0, readFragments)) void hit.fragments;
        return found;
      });
      hits += result.length;
      samples.push(ms);
    }
    return { ...percentiles(samples), hits: hits / texts.length };
  };
  const q1 = runQueries(oneWord);
  const q2 = runQueries(twoPrefix);
  const q2f = runQueries(twoPrefix, 20);
  const qf = runQueries(filtered);
  const qp = runQueries(phrased);
  const qx = runQueries(excluding);
  figure('query 1-word p50', q1.p50, 'ms', `(${q1.hits.toFixed(0)} hits avg)`);
  figure('query 1-word p95', q1.p95, 'ms');
  figure('query 2-word prefix p50', q2.p50, 'ms', `(${q2.hits.toFixed(0)} hits avg)`);
  figure('query 2-word prefix p95', q2.p95, 'ms');
  figure('query 2-word prefix + 20 fragments p95', q2f.p95, 'ms');
  figure('query filtered (word tag: before:) p50', qf.p50, 'ms', `(${qf.hits.toFixed(0)} hits avg)`);
  figure('query filtered (word tag: before:) p95', qf.p95, 'ms');
  figure('query word + "phrase" p50', qp.p50, 'ms', `(${qp.hits.toFixed(0)} hits avg)`);
  figure('query word + "phrase" p95', qp.p95, 'ms');
  figure('query word -exclusion p50', qx.p50, 'ms', `(${qx.hits.toFixed(0)} hits avg)`);
  figure('query word -exclusion p95', qx.p95, 'ms');

  // Baseline 1: MiniSearch.
  index = null;
  const miniBefore = heapUsed();
  const mini = new MiniSearch({ fields: ['title', 'text'], processTerm: (term: string) => normalizeTerm(term) });
  const [, miniBuildMs] = time(() => mini.addAll(plains));
  const miniHeap = heapUsed() - miniBefore;
  figure('MiniSearch build 10k', miniBuildMs, 'ms');
  figure('MiniSearch heap after build', miniHeap / 1e6, 'MB');
  const miniQueries = (texts: string[], prefixSearch: boolean) => {
    const samples: number[] = [];
    for (const text of texts) {
      const [, ms] = time(() => mini.search(text, { prefix: prefixSearch, combineWith: 'AND' }).slice(0, 200));
      samples.push(ms);
    }
    return percentiles(samples);
  };
  const m1 = miniQueries(oneWord, true);
  const m2 = miniQueries(twoPrefix, true);
  figure('MiniSearch query 1-word p95', m1.p95, 'ms');
  figure('MiniSearch query 2-word prefix p95', m2.p95, 'ms');

  // Baseline 2: SQLite FTS5 (unicode61) through python3.
  let fts: { build: number; queries: Record<string, number[]> } | null = null;
  try {
    const queryFile = join(dir, 'queries.json');
    const ftsPrefix = (text: string) => text.split(' ').map((word) => `"${word}"*`).join(' ');
    writeFileSync(queryFile, JSON.stringify({ one: oneWord.map((w) => `"${w}"*`), two: twoPrefix.map(ftsPrefix) }));
    const out = execFileSync('python3', ['-c', FTS5_SCRIPT, corpusFile, queryFile], { maxBuffer: 64 * 1024 * 1024 }).toString();
    fts = JSON.parse(out) as { build: number; queries: Record<string, number[]> };
    fts.build = Math.min(fts.build, ...ftsBuilds);
  } catch (error) {
    console.log(`FTS5 baseline unavailable: ${(error as Error).message}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
  if (fts) {
    const f1 = percentiles(fts.queries.one);
    const f2 = percentiles(fts.queries.two);
    figure(`FTS5 build 10k, best of ${ftsBuilds.length + 2}`, fts.build, 'ms');
    figure('FTS5 query 1-word prefix p95', f1.p95, 'ms');
    figure('FTS5 query 2-word prefix p95', f2.p95, 'ms');
    ratio('build ours(speed)/FTS5', buildMs.speed, fts.build, '<= 1.0');
    ratio('build ours(memory)/FTS5', buildMs.memory, fts.build);
    // FTS5 is handed plain text; loading a snapshot indexes plain text too (no Markdown to read).
    ratio('index from plain text (load + postings)/FTS5', snapshotLoadMs, fts.build);
    ratio('2-word prefix p95 ours/FTS5', q2.p95, f2.p95);
  }
  ratio('build ours(speed)/MiniSearch', buildMs.speed, miniBuildMs);
  ratio('heap ours(speed)/MiniSearch', heap.speed, miniHeap, '<= 0.4');
  ratio('heap ours(memory)/MiniSearch', heap.memory, miniHeap, '<= 0.4');
  ratio('2-word prefix p95 ours/MiniSearch', q2.p95, m2.p95);
  figure('target: 2-word prefix p95', q2.p95, 'ms', '(target <= 5 ms)');
  figure('target: update p95', update.p95, 'ms', '(target <= 2 ms)');
});
