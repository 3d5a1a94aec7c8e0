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
});
