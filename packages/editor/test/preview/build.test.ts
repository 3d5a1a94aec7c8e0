import { describe, expect, it } from 'vitest';
import { draw } from './render';

// How each construct reads: the text with hidden marks gone and dimmed ones in ⟦ ⟧, for a cursor
// away from it and (⸱) inside or beside it, in both modes.
const reads: [string, string, 'simple' | 'pro', string][] = [
  ['bold, cursor away, simple', '**bold** x', 'simple', 'bold x'],
  ['bold, cursor inside, simple', '**bo⸱ld** x', 'simple', 'bold x'],
  ['bold, cursor inside, pro', '**bo⸱ld** x', 'pro', '⟦**⟧bold⟦**⟧ x'],
  ['bold, cursor right after the last mark, pro', '**bold**⸱ x', 'pro', '⟦**⟧bold⟦**⟧ x'],
  ['bold, cursor away, pro', '**bold** x', 'pro', 'bold x'],
  ['heading, cursor on its line, pro', '# Ti⸱tle', 'pro', '⟦# ⟧Title'],
  ['heading, cursor away, pro', '# Title', 'pro', 'Title'],
  ['empty heading keeps no blank to swallow', '#', 'pro', ''],
  ['setext underline, cursor in the heading, pro', 'Ti⸱tle\n===', 'pro', 'Title\n⟦===⟧'],
  ['quote: the cursor in the second paragraph shows the first line\'s mark, not the continuation\'s',
    '> one\n> two\n>\n> thr⸱ee', 'pro', '⟦> ⟧one\ntwo\n⟦>⟧\n⟦> ⟧three'],
  ['link away reads as its text, a title and the blanks before it hidden too', '[site](https://x.ru  "T") x', 'pro', 'site x'],
  ['link, cursor in it, pro: brackets dimmed, address shown', '[si⸱te](https://x.ru)', 'pro', '⟦[⟧site⟦]⟧⟦(⟧https://x.ru⟦)⟧'],
  ['link, cursor in it, simple: address shown, brackets hidden', '[si⸱te](https://x.ru)', 'simple', 'sitehttps://x.ru'],
  ['task item: dash and blank hidden even with the cursor on the line, the marker drawn as its box', '- [ ] bu⸱y', 'pro', '☐ buy'],
  ['done task item, cursor away', '- [x] done', 'simple', '☑ done'],
  ['plain list item keeps its mark', '- item', 'simple', '- item'],
  ['inline code marks', 'a `co⸱de` b', 'pro', 'a ⟦`⟧code⟦`⟧ b'],
  ['highlight, strike, sub and sup marks', '==hi== ~~st~~ H~2~O x^2^', 'simple', 'hi st H2O x2'],
  ['wiki link brackets', '[[Plan]] x', 'simple', 'Plan x'],
  ['aliased wiki link reads as its alias', '[[Plan|the plan]] x', 'simple', 'the plan x'],
  ['aliased wiki link, cursor in it, pro', '[[Pl⸱an|the plan]]', 'pro', '⟦[[⟧Plan⟦|⟧the plan⟦]]⟧'],
  ['footnote reference marks', 'word[^1] x', 'simple', 'word1 x'],
  ['sup tags hidden, cursor away', 'E<sup>2</sup> x', 'pro', 'E2 x'],
  ['sup tags: only the touched tag shows', 'E<sup>⸱2</sup>', 'pro', 'E⟦<sup>⟧2'],
  ['other HTML tags stay source', 'a <b>x</b>', 'simple', 'a <b>x</b>'],
  ['callout marker and the blank after it', '> [!note] Be careful', 'simple', '> Be careful'.replace('> ', '')],
  ['callout marker at the end of its line', '> [!note]\n> text', 'simple', '\ntext'],
  // The marker reads to the parser as a link: touched in pro mode it shows whole and dimmed, brackets too.
  ['callout marker touched, pro', '> [!note] out of quote⸱', 'pro', '⟦> ⟧⟦[!note] ⟧out of quote'],
  ['horizontal rule away', 'a\n\n---\n\nb', 'simple', 'a\n\n\n\nb'],
  ['horizontal rule touched, pro', 'a\n\n---⸱\n\nb', 'pro', 'a\n\n⟦---⟧\n\nb'],
  ['table away: pipes hidden', '| a | b |\n|---|---|\n| 1 | 2 |', 'pro', ' a  b \n|---|---|\n 1  2 '],
  ['code fence marks, cursor inside, pro', '```js\nx⸱\n```', 'pro', '⟦```⟧js\nx\n⟦```⟧'],
];

describe('live preview: what each construct reads as', () => {
  it.each(reads)('%s', (_name, source, mode, expected) => {
    expect(draw(source, mode).text).toBe(expected);
  });
});

describe('live preview: classes', () => {
  it('styles inline constructs over their whole range', () => {
    const { marks } = draw('**b** *i* ~~s~~ ==h== `c` #tag [[Gone]] [^1]', 'simple', (title) => title !== 'Gone');
    expect(marks).toEqual(
      expect.arrayContaining([
        'cm-p-strong:**b**',
        'cm-p-em:*i*',
        'cm-p-strike:~~s~~',
        'cm-p-highlight:==h==',
        'cm-p-inline-code:`c`',
        'cm-p-tag:#tag',
        'cm-p-tag-hash:#',
        'cm-p-wiki cm-p-wiki-dangling:[[Gone]]',
        'cm-p-footnote:[^1]',
      ]),
    );
    expect(draw('[[Here]]', 'simple').marks).toContain('cm-p-wiki:[[Here]]');
  });

  it.each([
    ['headings', '# A\n\n###### F\n\nS\n---', ['1:cm-p-h1', '3:cm-p-h6', '5:cm-p-h2', '6:cm-p-h2']],
    ['nested lists get the list class once per line', '- a\n  - b\n1. c', ['1:cm-p-list', '2:cm-p-list', '3:cm-p-list']],
    ['code block ends', '```\nx\ny\n```', ['1:cm-p-code', '1:cm-p-code-first', '4:cm-p-code', '4:cm-p-code-last']],
    ['quote', '> a\n> b', ['1:cm-p-quote', '2:cm-p-quote']],
    ['callout', '> [!tip]\n> a\n> b', ['1:cm-p-callout', '1:cm-p-callout-first', '3:cm-p-callout-last']],
    ['author line', '> words\n> — Author', ['2:cm-p-quote-author']],
    ['bare dash of an author line collapses while the cursor is away', '> words\n> —', ['2:cm-p-collapsed']],
    ['table lines, head and hidden delimiter row', '| a |\n|---|\n| 1 |', ['1:cm-p-table', '1:cm-p-table-head', '2:cm-p-table-rule', '3:cm-p-table-last']],
    ['footnote definition lines', '[^1]: note\n   [^long-one]: x\n    [^2]: code', ['1:cm-p-footnote-def', '2:cm-p-footnote-def']],
    ['horizontal rule', '---', ['1:cm-p-hr']],
  ])('line classes: %s', (_name, source, expected) => {
    const { lines } = draw(source, 'pro');
    expect(lines).toEqual(expect.arrayContaining(expected));
    expect(new Set(lines).size).toBe(lines.length);
  });

  it.each([
    ['an author line with the cursor on it', '> words\n> —⸱', '2:cm-p-quote-author', '2:cm-p-collapsed'],
    ['an indented quote is never a callout', ' > [!note] x', '1:cm-p-quote', '1:cm-p-callout'],
    ['a quote in a list item is never a callout', '- > [!note] x', '1:cm-p-quote', '1:cm-p-callout'],
    ['author lines mean nothing in a callout', '> [!note]\n> — A', '2:cm-p-callout', '2:cm-p-quote-author'],
  ])('%s', (_name, source, present, absent) => {
    const { lines } = draw(source, 'pro');
    expect(lines).toContain(present);
    expect(lines).not.toContain(absent);
  });

  it('marks the rest of a done task, raises sup text and leaves an unclosed tag to the line end', () => {
    expect(draw('- [x] done', 'simple').marks).toContain('cm-p-task-done: done');
    expect(draw('- [ ] open', 'simple').marks.some((m) => m.startsWith('cm-p-task-done'))).toBe(false);
    expect(draw('a<sup>2</sup> b', 'simple').marks).toContain('cm-p-sup:2');
    expect(draw('a<SMALL >fine print', 'simple').marks).toContain('cm-p-small:fine print');
  });

  it('shows a touched table raw: delimiters in the line colour, raw cells, the delimiter row visible', () => {
    const { marks, lines, text } = draw('| a⸱ |\n|---|', 'pro');
    expect(marks).toEqual(expect.arrayContaining(['cm-p-table-delim:|', 'cm-p-table-delim:|---|', 'cm-p-table-cell-raw:a']));
    expect(lines).not.toContain('2:cm-p-table-rule');
    expect(text).toBe('| a |\n|---|');
    expect(draw('| a |\n|---|', 'pro').marks).toContain('cm-p-table-cell:a');
  });

  it('makes every hidden range atomic and no dimmed one', () => {
    expect(draw('**b** x', 'simple').atomic).toEqual(['0-2', '3-5']);
    expect(draw('**b⸱** x', 'pro').atomic).toEqual([]);
  });

  it('hides nothing across a line break', () => {
    const source = '> [!note]\n> a\n\n# H\n\n- [ ]\n- [x]\n\n**a\nb**';
    const { atomic } = draw(source, 'simple');
    const doc = `${source}\n\nend`;
    for (const span of atomic) {
      const [from, to] = span.split('-').map(Number);
      expect(doc.slice(from, to)).not.toContain('\n');
    }
  });
});
