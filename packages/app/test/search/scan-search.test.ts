// @vitest-environment node
// Searches made before the index's postings exist read the query's words from the notes' texts;
// they must answer exactly as the index does once every posting is made.
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { NoteRecord } from '../../src/model';
import { SearchIndex, parseQuery, type SearchHit, type SearchSnapshot } from '../../src/search';
import { encryptedRecord, record } from './fixtures';
import { seededRandom as random } from '../seeded-random';

const NOW = Date.UTC(2025, 4, 15, 12);
const DAY = 86_400_000;

/** Stems with shared starts, so that prefixes expand to several terms; "е" and "ё" on purpose. */
const STEMS = [
  'проект', 'проекта', 'проектный', 'прое', 'ёлка', 'елка', 'ёжик', 'еще', 'ещё', 'сроки', 'срок', 'задача', 'задачи',
  'итоги', 'квартал', 'молоко', 'мол', 'plan', 'planet', 'plans', 'fox', 'foxes', 'brown', 'shared', 'share', 'über',
  'straße', 'ΟΔΟΣ', 'σοφία', 'İstanbul', 'istanbul', 'kelvin', '\u212aelvin', 'word_part', 'x2', '2024', 'заметка', 'за',
  'заметки', '𝐀lpha', 'alpha', '𝐁',
];
/** The words of queries: all but those whose terms hold a character the scan cannot read (tested on their own). */
const QUERY_STEMS = STEMS.filter((stem) => !/[İ\ud800-\udfff]/.test(stem));
const GLUE = [' ', ' ', ' ', ', ', '. ', '\n', '\n\n', ' — ', ' (', ') ', ' "', '" ', ' 🦊 ', '🦊', '-', "'", ' #', ' [[', ']] '];

function spell(rnd: () => number, word: string): string {
  const roll = rnd();
  if (roll < 0.55) return word;
  if (roll < 0.75) return word.charAt(0).toUpperCase() + word.slice(1);
  if (roll < 0.85) return word.toUpperCase();
  if (roll < 0.93) return [...word].map((ch) => (rnd() < 0.4 ? ch.toUpperCase() : ch)).join('');
  return word.replace(/е/g, 'ё').replace(/Е/g, 'Ё');
}

function words(rnd: () => number, count: number, stems = STEMS): string {
  let out = '';
  for (let i = 0; i < count; i++) {
    if (i > 0) out += GLUE[Math.floor(rnd() * GLUE.length)];
    const stem = stems[Math.floor(rnd() * stems.length)];
    // Now and then a word glued to another, or with a tail.
    const tail = rnd() < 0.15 ? stems[Math.floor(rnd() * stems.length)] : rnd() < 0.1 ? 'ами' : '';
    out += spell(rnd, stem + tail);
  }
  return out;
}

const FOLDERS = ['', 'Работа', 'Работа/Проекты', 'Дом', 'inbox', 'Archive 2024'];
const TAGS = ['работа', 'Работа/срочно', 'дом', 'ёлка', 'plan', 'plans'];

function corpus(seed: number, count: number): NoteRecord[] {
  const rnd = random(seed);
  const notes: NoteRecord[] = [];
  for (let n = 0; n < count; n++) {
    const folder = FOLDERS[Math.floor(rnd() * FOLDERS.length)];
    const path = `${folder === '' ? '' : `${folder}/`}n${n}.md`;
    if (rnd() < 0.04) {
      notes.push(encryptedRecord(path.replace(/\.md$/, ` ${words(rnd, 1)}.md.enc`), { updatedAt: NOW - Math.floor(rnd() * 5) * DAY }));
      continue;
    }
    const title = rnd() < 0.8 ? `# ${words(rnd, 1 + Math.floor(rnd() * 3))}\n\n` : '';
    const tags = rnd() < 0.5 ? ` #${TAGS[Math.floor(rnd() * TAGS.length)]}` : '';
    const extras = [rnd() < 0.1 ? ' ![x](Images/a.png)' : '', rnd() < 0.1 ? '\n- [ ] дело' : '', rnd() < 0.1 ? ' [[проект]]' : ''].join('');
    const body = `${title}${words(rnd, Math.floor(rnd() * 60))}${tags}${extras}`;
    // Few distinct times: ties are ordered by the index itself, which must not change either.
    notes.push(record(path, body, { updatedAt: NOW - Math.floor(rnd() * 5) * DAY }));
  }
  return notes;
}

function queryText(rnd: () => number): string {
  const parts: string[] = [];
  const count = 1 + Math.floor(rnd() * 3);
  for (let i = 0; i < count; i++) {
    const stem = QUERY_STEMS[Math.floor(rnd() * QUERY_STEMS.length)];
    const roll = rnd();
    if (roll < 0.5) parts.push(spell(rnd, stem.slice(0, 1 + Math.floor(rnd() * stem.length))));
    else if (roll < 0.6) parts.push(`"${words(rnd, 1 + Math.floor(rnd() * 2), QUERY_STEMS)}"`);
    else if (roll < 0.65) parts.push(`"${words(rnd, 1, QUERY_STEMS).slice(1, 4)}"`);
    else if (roll < 0.72) parts.push(`-${spell(rnd, stem)}`);
    else if (roll < 0.77) parts.push(`tag:${TAGS[Math.floor(rnd() * TAGS.length)].split('/')[0]}`);
    else if (roll < 0.81) parts.push(`folder:${FOLDERS[1 + Math.floor(rnd() * 3)]}`);
    else if (roll < 0.84) parts.push(['has:image', 'has:todo', 'has:link', 'после:вчера', 'до:неделя'][Math.floor(rnd() * 5)]);
    else parts.push(spell(rnd, stem));
  }
  return parts.join(' ');
}

/** Everything a caller sees of the hits. */
const view = (hits: SearchHit[]) => hits.map((hit) => [hit.note.id, hit.score, hit.fragments, hit.encryptedPlaceholder]);

function snapshotOf(records: NoteRecord[]): SearchSnapshot {
  const index = new SearchIndex();
  index.rebuild(records);
  return JSON.parse(JSON.stringify(index.toJSON())) as SearchSnapshot;
}

function built(records: NoteRecord[]): SearchIndex {
  const index = new SearchIndex();
  index.rebuild(records);
  index.terms();
  expect(index.postingsPending).toBe(false);
  return index;
}

afterEach(() => {
  vi.useRealTimers();
});

describe('a search before the postings are made', () => {
  it.each([1, 2, 3])('answers as the built index over random queries (corpus %i)', (seed) => {
    const records = corpus(seed, 160);
    const reference = built(records);
    const loaded = new SearchIndex();
    expect(loaded.loadSnapshot(snapshotOf(records))).toBe(true);
    const rebuilt = new SearchIndex();
    rebuilt.rebuild(records);
    const rnd = random(seed * 7919);
    for (let q = 0; q < 150; q++) {
      const text = queryText(rnd);
      const query = parseQuery(text, NOW);
      const limit = q % 3 === 0 ? 5 : 200;
      const expected = view(reference.search(query, limit));
      expect([text, view(loaded.search(query, limit))]).toEqual([text, expected]);
      expect([text, view(rebuilt.search(query, limit))]).toEqual([text, expected]);
    }
    // All of it read from the texts: the postings are still to be made.
    expect(loaded.postingsPending).toBe(true);
    expect(rebuilt.postingsPending).toBe(true);
  });

  it('reads a longer word from the scan of its start, and scans again after a note changed', () => {
    const records = corpus(11, 120);
    const reference = built(records);
    const index = new SearchIndex();
    index.rebuild(records);
    const same = (text: string) => expect([text, view(index.search(parseQuery(text, NOW)))]).toEqual([text, view(reference.search(parseQuery(text, NOW)))]);
    for (const text of ['пр', 'про', 'проек', 'проекта', 'ПРОЕКТн', 'за', 'зам', 'заметки -ещё']) same(text);
    const changes: ((target: SearchIndex) => void)[] = [
      (target) => target.update(record('Дом/new.md', '# Проектный план\n\nпроекты ПРОЕКТЫ прое заметка', { updatedAt: NOW })),
      (target) => target.remove(records[3].id),
      (target) => target.update({ ...records[5], body: 'проектный ёжик', title: 'Ёжик' }),
    ];
    for (const change of changes) {
      change(index);
      change(reference);
      for (const text of ['про', 'проект', 'ёж', 'заметка']) same(text);
    }
    expect(index.postingsPending).toBe(true);
  });

  it('reads ahead in background steps while the search waits, and answers the same', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const records = corpus(5, 200);
    const reference = built(records);
    const index = new SearchIndex();
    expect(index.loadSnapshot(snapshotOf(records))).toBe(true);
    for (const text of ['пр', 'проек', 'el', 'elk']) {
      const query = parseQuery(text, NOW);
      index.prepareSearch(query);
      vi.advanceTimersToNextTimer();
      expect(view(index.search(query))).toEqual(view(reference.search(query)));
    }
    // The read-ahead of words that are typed no further is dropped; the postings are made in the end.
    index.prepareSearch(parseQuery('заметк', NOW));
    vi.runAllTimers();
    expect(index.postingsPending).toBe(false);
    expect(view(index.search(parseQuery('заметк', NOW)))).toEqual(view(reference.search(parseQuery('заметк', NOW))));
  });

  it('reads words beside characters outside the plane, a final sigma and a dotted capital I as the built index does', () => {
    const records = [
      record('a.md', '𝐁проект и проект, ПроЕкт'),
      record('a2.md', 'проект𝐀 и проект'),
      record('a3.md', '🦊проект🦊 проект'),
      record('b.md', '# ΟΔΟΣ\n\nΟΔΟΣ. οδοσ ὁδός ΟΔΟΣ\'s'),
      record('c.md', 'İstanbul ISTANBUL istanbul i̇stanbul'),
      record('d.md', 'проект ΟΔΟΣ ΟΔΟΣ istanbul'),
      record('e.md', 'xİy 🦊 istanbul'),
    ];
    const reference = built(records);
    const index = new SearchIndex();
    index.rebuild(records);
    for (const text of ['проект', 'про', 'оδ', 'οδο', 'οδος', 'ist', 'stanbul', '"ΟΔΟΣ."', 'xi', 'xy']) {
      expect([text, view(index.search(parseQuery(text, NOW)))]).toEqual([text, view(reference.search(parseQuery(text, NOW)))]);
    }
    expect(index.postingsPending).toBe(true);
  });

  it('makes the postings for a word it cannot read from the texts', () => {
    const records = [record('a.md', '# İstanbul\n\n𝐀lpha İzmir'), record('b.md', 'istanbul alpha')];
    const reference = built(records);
    for (const text of ['İst', '𝐀l', 'alpha']) {
      const index = new SearchIndex();
      index.rebuild(records);
      expect(view(index.search(parseQuery(text, NOW)))).toEqual(view(reference.search(parseQuery(text, NOW))));
    }
  });
});

describe('the tables a scan reads through', () => {
  it('are made from one visit of every character, at once or in background steps', async () => {
    const { PlaneWalk } = await import('../../src/search/normalize');
    const walked = (deadline: number) => {
      const seen: number[] = [];
      const walk = new PlaneWalk((code) => seen.push(code));
      let steps = 1;
      while (!walk.run(deadline)) steps++;
      return { seen, steps };
    };
    const whole = walked(Number.POSITIVE_INFINITY);
    // A deadline already passed: each step makes one stretch of the plane.
    const stepwise = walked(0);
    expect(whole.steps).toBe(1);
    expect(stepwise.steps).toBeGreaterThan(16);
    expect(stepwise.seen).toEqual(Array.from({ length: 65536 }, (_, code) => code));
    expect(whole.seen).toEqual(stepwise.seen);
  });

  it('end up as made at once when the background steps make them', async () => {
    vi.resetModules();
    const stepwise = await import('../../src/search/normalize');
    const scan = await import('../../src/search/text-scan');
    let steps = 1;
    while (!scan.prepareScanTables(0)) steps++;
    expect(steps).toBeGreaterThan(16);
    vi.resetModules();
    const whole = await import('../../src/search/normalize');
    expect(stepwise.bmpWordFoldTable()).toEqual(whole.bmpWordFoldTable());
  });
});
