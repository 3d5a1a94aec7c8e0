// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { formatQuery, parseDateWord, parseQuery, tokenizeQuery } from '../../src/search';

const NOW = Date.UTC(2025, 4, 15, 13, 30); // 15 May 2025, 13:30 UTC
const DAY = 86_400_000;

describe('query language', () => {
  it('tokenises with quotes', () => {
    expect(tokenizeQuery('a "b c" d"e f"g "" "unclosed x')).toEqual([
      { text: 'a', quoted: false },
      { text: 'b c', quoted: true },
      { text: 'de fg', quoted: true },
      { text: 'unclosed x', quoted: true },
    ]);
  });

  it.each([
    ['plain words', 'привет мир', { text: 'привет мир', filters: {} }],
    ['phrase and quoted word', '"два слова" "one"', { text: 'one', filters: { phrases: ['два слова', 'one'] } }],
    ['exclusions', 'a -b -', { text: 'a -', filters: { exclude: ['b'] } }],
    ['quoted minus', '"-x"', { text: '-x', filters: { phrases: ['-x'] } }],
    ['tags both languages', 'tag:#work тег:дом/кухня', { text: '', filters: { tag: ['work', 'дом/кухня'] } }],
    ['folders', 'folder:Notes папка:Дела', { text: '', filters: { folder: ['Notes', 'Дела'] } }],
    ['has', 'has:image есть:TODO has:картинка has:nope', { text: '', filters: { has: ['image', 'todo'] } }],
    ['empty value dropped', 'tag: folder: x', { text: 'x', filters: {} }],
    ['unknown key is a word', 'url:http -foo:bar', { text: 'url:http', filters: { exclude: ['foo:bar'] } }],
    ['key after minus still applies', '-tag:x', { text: '', filters: { tag: ['x'] } }],
    ['quoted filter is a phrase', '"tag:x"', { text: 'tag:x', filters: { phrases: ['tag:x'] } }],
    ['dates', 'до:вчера after:2024-13 before:nonsense', { text: '', filters: { before: Date.UTC(2025, 4, 14), after: Date.UTC(2025, 0, 1) } }],
  ])('parses %s', (_name, text, expected) => {
    expect(parseQuery(text, NOW)).toEqual(expected);
  });

  it.each([
    ['сегодня', Date.UTC(2025, 4, 15)],
    ['Today', Date.UTC(2025, 4, 15)],
    ['yesterday', Date.UTC(2025, 4, 14)],
    ['неделю', Date.UTC(2025, 4, 15) - 7 * DAY],
    ['month', Date.UTC(2025, 4, 15) - 30 * DAY],
    ['год', Date.UTC(2024, 4, 15)],
    ['2024', Date.UTC(2024, 0, 1)],
    ['2024-02', Date.UTC(2024, 1, 1)],
    ['2024-02-30', Date.UTC(2024, 2, 1)],
    ['0099-01-01', -59042995200000],
    ['24-01', null],
    ['constructor', null],
  ])('reads the date word %j', (word, expected) => {
    expect(parseDateWord(word, NOW)).toBe(expected);
  });

  it.each([
    'слово "фраза из слов" tag:a/b folder:Notes has:todo after:2024-01-02 before:2024-03-01 -лишнее',
    'one "two" "three four"',
    '"solo"',
  ])('prints %j back unchanged, also after chip toggles', (text) => {
    const query = parseQuery(text, NOW);
    expect(formatQuery(query)).toBe(text);
    let again = formatQuery(query);
    for (let i = 0; i < 3; i++) again = formatQuery(parseQuery(again, NOW));
    expect(parseQuery(again, NOW)).toEqual(query);
  });

  it('prints words before phrases and filters in a fixed order', () => {
    expect(formatQuery({ text: '  a b ', filters: { exclude: ['x'], after: Date.UTC(2024, 0, 5), tag: ['t'], phrases: ['p q'] } })).toBe(
      'a b "p q" tag:t after:2024-01-05 -x',
    );
  });
});
