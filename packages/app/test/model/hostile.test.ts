// @vitest-environment node
// Hostile note texts: every scan over note text is linear, so these finish and give sound
// results. A backtracking scan would take minutes on them; the generous timeout keeps a loaded
// machine from failing a linear one.
import { describe, expect, it } from 'vitest';
import { parseBlockMarkdown, renderPlainText } from '../../src/markdown';
import { plainText, summarizeNote } from '../../src/model';

const cases: [string, () => string][] = [
  ['1 MB of *_**__ runs', () => '*_**__'.repeat(175_000)],
  ['10,000 unclosed [[', () => '[['.repeat(10_000) + ' end'],
  ['10,000 [[ closed at the end', () => '[['.repeat(10_000) + 'x]]'],
  ['100,000 [[# heading links and tags', () => '![[#a #b '.repeat(100_000) + ']]'],
  ['an unclosed fence', () => '```\n' + 'code [[x]] #tag `y` **z\n'.repeat(40_000)],
  ['a 200 KB line of half links', () => 'слово [a](b *c _d <e '.repeat(10_000)],
  ['brackets and parens without ends', () => '[](' .repeat(60_000) + ' '.repeat(50_000) + ')'],
  ['deep quotes', () => '>'.repeat(100_000) + ' text'],
  ['a million line breaks', () => '\n'.repeat(1_000_000)],
  ['long runs of blanks', () => `${' '.repeat(200_000)}x${'\t '.repeat(100_000)}|`],
];

describe('hostile texts', () => {
  it.each(cases)('%s', { timeout: 60_000 }, (_name, make) => {
    const text = make();
    const summary = summarizeNote(text);
    expect(summary.plain.length).toBeLessThanOrEqual(text.length);
    expect(typeof summary.snippet).toBe('string');
    expect(Array.isArray(parseBlockMarkdown(text))).toBe(true);
    expect(typeof renderPlainText(text, { flavour: 'plain' })).toBe('string');
  });

  it('still reads what is there', () => {
    expect(summarizeNote('[['.repeat(1000) + 'Цель]]').wikiLinks.map((link) => link.target)).toEqual(['[['.repeat(999) + 'Цель']);
    expect(plainText('*_**__')).toBe('_*__');
    expect(parseBlockMarkdown('>'.repeat(40) + ' deep')).toHaveLength(1);
  });
});
