// @vitest-environment node
// A search reads a note's text for its phrases and exclusions only while the note can still make the
// hits asked for, and picks the best hits without sorting every candidate. Its answer must be the one
// of scoring every note in full: the same hits, in the same order, with the same scores and fragments.
import { describe, expect, it } from 'vitest';
import { plainText, splitFrontmatter, wordTokens, type NoteRecord } from '../../src/model';
import { SearchIndex, buildFragments, noteMatchesFilters, normalizeSearchText, parseQuery } from '../../src/search';
import { kthLargest } from '../../src/search/ranking';
import { record } from './fixtures';
import { seededRandom } from '../seeded-random';

const NOW = Date.UTC(2025, 4, 15, 12);
const DAY = 86_400_000;

/** Words with shared starts (prefixes expand to several terms), "ё" and capitals on purpose. */
const WORDS = ['маяк', 'маяки', 'маячок', 'берег', 'берега', 'туман', 'туманный', 'волна', 'волны', 'ёлка', 'елки', 'шторм', 'штормовой', 'гавань', 'порт', 'портовый'];
const PHRASES = ['тихая гавань', 'старый маяк', 'до берега'];
const FOLDERS = ['', 'Море', 'Море/Север', 'Суша'];
const TAGS = ['море', 'Море/север', 'суша'];

function corpus(seed: number, count: number): NoteRecord[] {
  const rnd = seededRandom(seed);
  const pick = <T,>(list: readonly T[]) => list[Math.floor(rnd() * list.length)]!;
  const spell = (word: string) => (rnd() < 0.2 ? word.toUpperCase() : rnd() < 0.2 ? word.replace(/е/g, 'ё') : word);
  const text = (n: number) => Array.from({ length: n }, () => (rnd() < 0.08 ? pick(PHRASES) : spell(pick(WORDS)))).join(rnd() < 0.5 ? ' ' : ', ');
  // Change times in no relation to the order the notes are added, each its own.
  const age = Array.from({ length: count }, (_, n) => n).sort(() => rnd() - 0.5);
  return Array.from({ length: count }, (_, n) => {
    const folder = pick(FOLDERS);
    const title = rnd() < 0.85 ? `# ${text(1 + Math.floor(rnd() * 3))}\n\n` : '';
    const body = `${title}${text(5 + Math.floor(rnd() * 60))}${rnd() < 0.4 ? ` #${pick(TAGS)}` : ''}${rnd() < 0.2 ? '\n- [ ] дело' : ''}\n`;
    // Every note its own change time: the order of the hits is then fully defined.
    return record(`${folder === '' ? '' : `${folder}/`}n${n}.md`, body, { updatedAt: NOW - age[n]! * 3_600_000 });
  });
}

/** The search as the rules give it, every note scored in full. */
function fullScoring(index: SearchIndex, notes: NoteRecord[], text: string, limit: number) {
  const query = parseQuery(text, NOW);
  const filters = query.filters;
  const known = new Set(index.terms());
  const terms = wordTokens(query.text).map((token) => token.term);
  const matched = terms.map((term) => [...(known.has(term) ? [term] : []), ...index.prefixTerms(term).filter((other) => other !== term)]);
  const phrases = (filters.phrases ?? []).map(normalizeSearchText).filter((phrase) => phrase !== '');
  const exclusions = (filters.exclude ?? []).map(normalizeSearchText).filter((word) => word !== '');
  const needles = [...phrases, ...matched.flat()];
  const scored: { note: NoteRecord; score: number; plain: string; normalized: string }[] = [];
  for (const note of notes) {
    if (!noteMatchesFilters(note, filters)) continue;
    const plain = plainText(splitFrontmatter(note.body ?? '').body);
    const normalized = normalizeSearchText(plain);
    const title = normalizeSearchText(note.title);
    const titleTerms = new Set(wordTokens(note.title).map((token) => token.term));
    const counts = new Map<string, number>();
    for (const token of wordTokens(plain)) counts.set(token.term, (counts.get(token.term) ?? 0) + 1);
    let score = 0;
    let found = true;
    terms.forEach((term, t) => {
      let weight = 0;
      for (const other of matched[t]!) weight += (counts.get(other) ?? 0) * (other === term ? 1 : 0.5);
      const inTitle = matched[t]!.some((other) => titleTerms.has(other));
      if (!inTitle && weight === 0) found = false;
      score += (inTitle ? 10 : 0) + (weight > 0 ? 2 + Math.min(weight, 10) * 0.2 : 0);
    });
    for (const phrase of phrases) {
      if (title.includes(phrase)) score += 20;
      else if (normalized.includes(phrase)) score += 6;
      else found = false;
    }
    if (exclusions.some((word) => titleTerms.has(word) || counts.has(word) || title.includes(word) || normalized.includes(word))) found = false;
    if (!found) continue;
    if (terms.length === 0 && phrases.length === 0) score = 1;
    scored.push({ note, score, plain, normalized });
  }
  scored.sort((a, b) => b.score - a.score || b.note.updatedAt - a.note.updatedAt);
  return scored.slice(0, limit).map(({ note, score, plain, normalized }) => ({
    path: note.path,
    score: Math.floor(score * 100 + 0.5 + 1e-9) / 100,
    fragments: buildFragments(plain, normalized, needles),
  }));
}

const QUERIES: [string, number][] = [
  ['маяк', 200],
  ['маяк', 5],
  ['мая', 1],
  ['берег туман', 3],
  ['ЁЛК', 10],
  ['"тихая гавань"', 200],
  ['"тихая гавань"', 4],
  ['"старый маяк" берег', 3],
  ['"старый маяк" "до берега"', 2],
  ['маяк -туман', 200],
  ['маяк -туман', 3],
  ['волн -"тихая"', 5],
  ['"гавань" -шторм tag:море', 4],
  ['"до берега" folder:Море has:todo', 200],
  ['порт folder:море/север', 2],
  ['"маяк" -берег -волна', 6],
  ['-маяк tag:суша', 3],
];

describe.each(['speed', 'memory'] as const)('the best hits in %s mode', (mode) => {
  const notes = corpus(7, 260);
  const index = new SearchIndex(mode);
  index.rebuild(notes);

  it.each(QUERIES)('%s (at most %i) answers as scoring every note in full', (text, limit) => {
    const expected = fullScoring(index, notes, text, limit);
    const hits = index.search(parseQuery(text, NOW), limit).map((hit) => ({ path: hit.note.path, score: hit.score, fragments: hit.fragments }));
    expect(hits).toEqual(expected);
  });

  it('finds hits for most of the table, so that the comparison means something', () => {
    const found = QUERIES.filter(([text, limit]) => fullScoring(index, notes, text, limit).length > 0);
    expect(found.length).toBeGreaterThanOrEqual(QUERIES.length - 2);
  });
});

describe('equal hits', () => {
  it('keep the order in which the search met them, whatever the number of candidates', () => {
    // Twelve notes alike: the same score and change time.
    const index = new SearchIndex();
    index.rebuild(Array.from({ length: 12 }, (_, n) => record(`n${n}.md`, `# Заметка\n\nмаяк ${n}`, { updatedAt: NOW - DAY })));
    const all = index.search(parseQuery('маяк'), 200).map((hit) => hit.note.path);
    expect(new Set(all).size).toBe(12);
    for (const limit of [1, 3, 11]) expect(index.search(parseQuery('маяк'), limit).map((hit) => hit.note.path)).toEqual(all.slice(0, limit));
    expect(index.search(parseQuery('маяк'), 0)).toEqual([]);
  });
});

describe('kthLargest', () => {
  it('answers the k-th largest value as sorting would, with many equal values', () => {
    const rnd = seededRandom(3);
    for (let round = 0; round < 200; round++) {
      const n = 1 + Math.floor(rnd() * 300);
      // Few distinct scores, as words alone give.
      const values = Float64Array.from({ length: n }, () => Math.floor(rnd() * 8) * 0.2 + (rnd() < 0.3 ? 10 : 0));
      const sorted = [...values].sort((a, b) => b - a);
      const k = 1 + Math.floor(rnd() * n);
      expect(kthLargest(Float64Array.from(values), n, k)).toBe(sorted[k - 1]);
    }
  });
});
