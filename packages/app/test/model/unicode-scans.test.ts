// @vitest-environment node
// Tags and words are scanned by hand over a table of letters and digits. These cases hold the
// scans to the patterns that define them, across the planes: astral letters and digits, emoji,
// lone surrogates, combining marks, digits of other scripts, CRLF line ends.
import { describe, expect, it } from 'vitest';
import { codeRanges, extractTags, normalizeTerm, wikiBracketRanges, wordTokens } from '../../src/model';
import { seededRandom } from '../seeded-random';

const TAG_PATTERN = /(?<![\p{L}\p{N}_/\\#])#(\p{L}[\p{L}\p{N}_-]*(?:\/\p{L}[\p{L}\p{N}_-]*)*)/gu;
const WORD_PATTERN = /[\p{L}\p{N}_]+/gu;

/** Tags as the pattern reads them, outside code and wiki links, unique by lower case. */
function tagsByPattern(text: string): string[] {
  const code = codeRanges(text);
  const wiki = wikiBracketRanges(text);
  const seen = new Set<string>();
  const out: string[] = [];
  for (const match of text.matchAll(TAG_PATTERN)) {
    const at = match.index ?? 0;
    if (code.contains(at) || wiki.contains(at)) continue;
    const key = match[1].toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(match[1]);
  }
  return out;
}

function wordsByPattern(text: string) {
  return [...text.matchAll(WORD_PATTERN)].map((m) => ({ term: normalizeTerm(m[0]), start: m.index ?? 0, end: (m.index ?? 0) + m[0].length }));
}

describe('tags over the whole of Unicode', () => {
  it.each([
    ['an astral letter starts and continues a tag', '#𝐀𝐁 #a𠀀b', ['𝐀𝐁', 'a𠀀b']],
    ['an astral digit continues a tag, never starts one', '#x𝟘 #𝟘x', ['x𝟘']],
    ['digits of other scripts and number signs continue a tag', '#год٣ #x²Ⅻ', ['год٣', 'x²Ⅻ']],
    ['an emoji ends a tag', '#ok😀more', ['ok']],
    ['an emoji before "#" lets a tag start', '😀#after', ['after']],
    ['an astral letter or digit before "#" forbids it', '𝐀#no 𝟘#no', []],
    ['a lone surrogate ends a tag and does not forbid one', '#a\ud800b \udc00#c \ud800#d', ['a', 'c', 'd']],
    ['a combining mark ends a tag', '#cafe\u0301 #é', ['cafe', 'é']],
    ['nested segments need a letter after each "/"', '#a/b/𝐂 #x/1 #y/ #z//w', ['a/b/𝐂', 'x', 'y', 'z']],
    ['"_" and "-" continue but never start a tag', '#_no #-no #a_b-c', ['a_b-c']],
    ['CRLF line ends end a tag', '#one\r\n#two\r\n', ['one', 'two']],
    ['a tag at the very end of the text', 'text #end', ['end']],
    ['title-case letters fold with the first spelling kept', '#ǅx #ǆX #Ǆx', ['ǅx']],
    ['inside a link text or destination, tags count', '[#intext](#anchor) [x](a#frag)', ['intext', 'anchor']],
    ['inside code and wiki links, no tags', '`#code` [[#Head]] [[N#h|#al]]\n```\n#f\n```', []],
  ])('%s', (_name, text, expected) => {
    expect(extractTags(text)).toEqual(expected);
    expect(tagsByPattern(text)).toEqual(expected);
  });

  it('reads every text of random pieces as the pattern does', () => {
    const pieces = ['#', '#', '#', 'a', 'Z', 'ж', 'Ё', 'ß', 'İ', '_', '-', '/', '\\', ' ', '\n', '\r\n', '1', '٣', '²', 'Ⅻ',
      '𝐀', '𠀀', '𝟘', '😀', '\ud800', '\udc00', '`', '[', ']', '[[', ']]', 'é', '\u0301', 'ǅ'];
    const random = seededRandom(7);
    for (let n = 0; n < 10_000; n++) {
      let text = '';
      const length = 1 + Math.floor(random() * 16);
      for (let k = 0; k < length; k++) text += pieces[Math.floor(random() * pieces.length)];
      expect(extractTags(text), JSON.stringify(text)).toEqual(tagsByPattern(text));
      expect(wordTokens(text), JSON.stringify(text)).toEqual(wordsByPattern(text));
    }
  });
});

describe('words over the whole of Unicode', () => {
  const token = (term: string, start: number, end: number) => ({ term, start, end });
  it.each([
    ['astral letters and digits belong to words', 'x𝐀y 𝟘1', [token('x𝐀y', 0, 4), token('𝟘1', 5, 8)]],
    ['an emoji and a lone surrogate separate words', 'a😀b\ud800c\udc00d', [token('a', 0, 1), token('b', 3, 4), token('c', 5, 6), token('d', 7, 8)]],
    ['"_" joins, "-" and CRLF separate', 'snake_case-x\r\nЁж', [token('snake_case', 0, 10), token('x', 11, 12), token('еж', 14, 16)]],
    ['a combining mark separates', 'cafe\u0301s', [token('cafe', 0, 4), token('s', 5, 6)]],
  ])('%s', (_name, text, tokens) => {
    expect(wordTokens(text)).toEqual(tokens);
    expect(wordsByPattern(text)).toEqual(tokens);
  });
});
