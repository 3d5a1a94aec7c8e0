// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { Frontmatter, joinFrontmatter, quickFrontmatterId, splitFrontmatter } from '../../src/model';
import { seededRandom } from '../seeded-random';

describe('splitFrontmatter and joinFrontmatter', () => {
  it.each([
    ['unknown keys keep order and lines', '---\nzeta: 1\n# a comment\nid: abc\nextra:\n  - one\n  - two\nodd line here\n---\n# Title\n\nBody'],
    ['empty body', '---\nid: x\n---\n'],
    ['broken YAML lines survive', '---\n: no key\n  indented: stuff\n{ broken [\nid: 1\n---\ntext'],
  ])('round-trips: %s', (_name, text) => {
    const { frontmatter, body } = splitFrontmatter(text);
    expect(frontmatter).not.toBeNull();
    expect(joinFrontmatter(frontmatter, body)).toBe(text);
  });

  it('reads CRLF, a BOM, trailing blanks on fences, and drops one blank line after the block', () => {
    const { frontmatter, body } = splitFrontmatter('\ufeff---  \r\nid: a\r\ntags: [x, "y z"]\r\n---\r\n\r\nline 1\r\nline 2');
    expect(frontmatter!.get('id')).toBe('a');
    expect(frontmatter!.get('tags')).toEqual(['x', 'y z']);
    expect(body).toBe('line 1\nline 2');
    expect(joinFrontmatter(frontmatter, body)).toBe('---\nid: a\ntags: [x, "y z"]\n---\nline 1\nline 2');
  });

  it.each([
    ['no fence', 'just text\r\nkeeps CRLF', 'just text\r\nkeeps CRLF'],
    ['no closing fence', '---\nid: a\nbody', '---\nid: a\nbody'],
    ['fence alone', '---', '---'],
    ['empty text', '', ''],
    ['BOM only dropped', '\ufeffhello', 'hello'],
  ])('without front matter: %s', (_name, text, body) => {
    expect(splitFrontmatter(text)).toEqual({ frontmatter: null, body });
  });

  it('reads a note that starts with a thematic break up to the next one as front matter', () => {
    const { frontmatter, body } = splitFrontmatter('---\nnot yaml at all\n---\nrest');
    expect(frontmatter!.entries).toEqual([{ key: '', raw: ['not yaml at all'], value: null }]);
    expect(body).toBe('rest');
  });

  it('joins an empty front matter as the body alone', () => {
    expect(joinFrontmatter(new Frontmatter(), 'b')).toBe('b');
    expect(joinFrontmatter(null, 'b')).toBe('b');
    const { frontmatter, body } = splitFrontmatter('---\n---\nbody');
    expect(frontmatter!.isEmpty).toBe(true);
    expect(joinFrontmatter(frontmatter, body)).toBe('body');
  });
});

describe('Frontmatter values', () => {
  const parse = (...lines: string[]) => Frontmatter.parse(lines);

  it.each([
    ['a:', null],
    ['a: ~', null],
    ['a: null', null],
    ['a: true', true],
    ['a: false', false],
    ['a: -12.5', -12.5],
    ['a: 007', 7],
    ['a: 1.', '1.'],
    ['a: []', []],
    ['a: [ ]', []],
    ["a: [one, 'two', \"three four\"]", ['one', 'two', 'three four']],
    ['a: "quoted: yes"', 'quoted: yes'],
    ["a: 'x'", 'x'],
    ['a: "C:\\\\path"', 'C:\\\\path'],
    ['a : spaced', 'spaced'],
    ['a: "', '"'],
  ])('%s reads as %j', (line, value) => {
    expect(parse(line).get('a')).toEqual(value);
  });

  it('reads list items, continuation lines and unkeyed lines', () => {
    const fm = parse('# top comment', 'tags:', '  - "#one"', '  - two: three', 'title: Hello', '  more text', 'ёлка: 1', 'Ключ: значение');
    expect(fm.keys).toEqual(['tags', 'title', 'Ключ']);
    expect(fm.entries[0]).toEqual({ key: '', raw: ['# top comment'], value: null });
    expect(fm.get('tags')).toEqual(['#one', 'two: three']);
    expect(fm.entries[2].raw).toEqual(['title: Hello', '  more text', 'ёлка: 1']);
    expect(fm.get('title')).toBe('Hello');
    expect(fm.get('Ключ')).toBe('значение');
    expect(fm.has('Tags')).toBe(false);
    expect(parse('ёлка: 1', '- item').entries).toEqual([
      { key: '', raw: ['ёлка: 1'], value: null },
      { key: '', raw: ['- item'], value: null },
    ]);
  });

  it('answers typed getters', () => {
    const fm = parse(
      'created: 2024-03-05',
      'updated: 1700000000000',
      'when: 2024-03-05T10:20:30Z',
      'word: someday',
      'flag: "true"',
      'n: 3',
      'list: a, b, , c',
      'blank: " "',
      'arr: [x, y]',
      'first: 1',
      'first: 2',
    );
    expect(fm.getNumber('created')).toBe(Date.UTC(2024, 2, 5));
    expect(fm.getNumber('updated')).toBe(1700000000000);
    expect(fm.getNumber('when')).toBe(Date.UTC(2024, 2, 5, 10, 20, 30));
    expect(fm.getNumber('word')).toBeUndefined();
    expect(fm.getNumber('missing')).toBeUndefined();
    expect(fm.getBoolean('flag')).toBe(true);
    expect(fm.getBoolean('n')).toBeUndefined();
    expect(fm.getString('n')).toBe('3');
    expect(fm.getString('arr')).toBe('x, y');
    expect(fm.getList('list')).toEqual(['a', 'b', 'c']);
    expect(fm.getList('blank')).toEqual([]);
    expect(fm.getList('n')).toEqual([]);
    expect(fm.get('first')).toBe(1);
  });

  it('sets values in their written form and keeps everything else', () => {
    const fm = parse('# keep me', 'id: old', '# comment about id', 'custom: value', 'tags:', '  - a');
    fm.set('id', 'new');
    fm.set('tags', []);
    fm.set('updated', '2024-01-01T00:00:00.000Z');
    fm.set('pinned', true);
    fm.set('note', 'has: colon');
    fm.set('list', ['plain', 'with, comma', '-dash']);
    fm.set('nothing', null);
    fm.set('count', 2);
    fm.set('multi', 'line one\n---\nline two');
    expect(fm.toLines()).toEqual([
      '# keep me',
      'id: new',
      '# comment about id',
      'custom: value',
      'tags: []',
      'updated: 2024-01-01T00:00:00.000Z',
      'pinned: true',
      'note: "has: colon"',
      'list:',
      '  - plain',
      '  - "with, comma"',
      '  - "-dash"',
      'nothing: ',
      'count: 2',
      'multi: "line one\\n---\\nline two"',
    ]);
    const reread = Frontmatter.parse(fm.toLines());
    expect(reread.get('note')).toBe('has: colon');
    expect(reread.get('list')).toEqual(['plain', 'with, comma', '-dash']);
    expect(reread.get('nothing')).toBeNull();
    expect(reread.keys).toContain('multi');
    fm.remove('custom');
    expect(fm.has('custom')).toBe(false);
  });
});

describe('quickFrontmatterId', () => {
  const parsed = (text: string) => splitFrontmatter(text).frontmatter?.getString('id');

  it.each([
    ['a plain id', '---\nid: n1x\ntitle: T\n---\nbody', 'n1x'],
    ['a quoted id after other keys', '---\ncreated: 2024-01-01\ntags: [a, b]\nid: "q r"\n---\n', 'q r'],
    ['space before the colon', "---\nid : 'z'\n---\n", 'z'],
    ['an empty id', '---\nid:\ntags:\n  - x\n---\n', undefined],
    ['no id', '---\nidx: w\n  id: indented\n---\nid: below the block', undefined],
    ['no front matter', '# Title\nid: x', undefined],
    ['the first of two ids', '---\nid: one\nid: two\n---\n', 'one'],
  ])('reads %s at once', (_name, text, id) => {
    expect(quickFrontmatterId(text)).toBe(id);
    expect(parsed(text)).toBe(id);
  });

  it('never answers other than the parser, over random blocks', () => {
    const lines = ['id: a', 'id: "b c"', "id: 'q'", 'id:', 'id: 12', 'id: 1.50', 'id: [x, y]', 'id: true', 'id: ~', 'id : z', 'idx: w',
      '  - item', '- item', 'tags: [x]', 'title: T', '# c', '---  ', '---', 'id: a\r', ' id: no', 'id: a\u2028b', 'plain line', ''];
    const random = seededRandom(7);
    const pick = <T>(from: T[]) => from[Math.floor(random() * from.length)];
    let sure = 0;
    for (let round = 0; round < 3000; round++) {
      const block = Array.from({ length: Math.floor(random() * 6) }, () => pick(lines));
      const text = `${pick(['---\n', '---\n', '---\n', '--- \n', '---\r\n', '\ufeff---\n', ''])}${block.join('\n')}\n${pick(['---\n', '---', ''])}body\nid: b`;
      const quick = quickFrontmatterId(text);
      if (quick === null) continue;
      sure++;
      expect(quick, JSON.stringify(text)).toBe(parsed(text));
    }
    expect(sure).toBeGreaterThan(500);
  });
});
