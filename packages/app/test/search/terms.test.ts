// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { SearchIndex, normalizeSearchText, parseQuery } from '../../src/search';
import { record } from './fixtures';

const TEXTS = [
  'Ёлка ЁЛКА ёлка елка',
  'MiXeD_case 42 x² 3½ ٣',
  'ΣΑΣ σας ΟΔΟΣ Σ',
  'İstanbul İİ i̇',
  'emoji 🦊 fox 𝐀𝐁 test',
  'Straße STRASSE ß',
  'Ǆemal ǅ ǆ',
  'Ⅻ roman ⅻ',
  'ﬀ ligature ﬁ',
  'tabs\tand\nnew-lines, a.b;c',
  'ÅÄÖ åäö Ꭰ ꭰ',
  '',
];

describe('terms of a note', () => {
  it.each(TEXTS)('are the word runs of its normalised plain text: %j', (text) => {
    const index = new SearchIndex();
    index.add(record('t.md', text, { title: 'title' }));
    const expected = new Set(['title', ...(normalizeSearchText(text).match(/[\p{L}\p{N}_]+/gu) ?? [])]);
    expect(new Set(index.terms())).toEqual(expected);
    for (const term of expected) expect(index.candidatesForTerm(term).matched).toContain(term);
  });

  it('counts each word whatever its case', () => {
    const index = new SearchIndex();
    index.add(record('a.md', 'Кот кот КОТ кОт котёнок', { title: 'x' }));
    // Four times the word, once a longer word it starts (at half weight).
    expect(index.candidatesForTerm('кот').body.get('id:a.md')).toBe(4.5);
    expect(index.search(parseQuery('кот'))[0].score).toBe(2.9);
  });

  it('keeps counts past what a posting holds itself, however the postings were made, and after removals', () => {
    const notes = [
      record('many.md', `${'кот '.repeat(300)}котёнок`, { title: 'x' }),
      record('cap.md', 'кот '.repeat(255), { title: 'y' }),
      record('few.md', 'кот кот', { title: 'z' }),
    ];
    const added = new SearchIndex();
    for (const note of notes) added.add(note);
    const loaded = new SearchIndex();
    loaded.rebuild(notes);
    for (const index of [added, loaded]) {
      expect(Object.fromEntries(index.candidatesForTerm('кот').body)).toEqual({ 'id:many.md': 300.5, 'id:cap.md': 255, 'id:few.md': 2 });
      expect(index.search(parseQuery('кот')).map((hit) => [hit.note.id, hit.score])).toEqual([
        ['id:many.md', 4],
        ['id:cap.md', 4],
        ['id:few.md', 2.4],
      ]);
    }
    // Notes saved again and again leave dead entries that compaction drops, counts kept whole.
    for (let n = 0; n < 12; n++) added.update(record('few.md', `кот ${'кот '.repeat(n)}`, { title: 'z' }));
    added.update(record('many.md', `${'кот '.repeat(400)}`, { title: 'x' }));
    expect(Object.fromEntries(added.candidatesForTerm('кот').body)).toEqual({ 'id:cap.md': 255, 'id:few.md': 12, 'id:many.md': 400 });
  });
});
