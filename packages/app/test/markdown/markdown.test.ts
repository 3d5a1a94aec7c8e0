// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { cleanInlineText, linkLabel, parseBlockMarkdown, parseInlineMarkdown, renderPlainText } from '../../src/markdown';

describe('parseInlineMarkdown', () => {
  it('reads every inline kind', () => {
    expect(parseInlineMarkdown('a `c` ![alt](i.png "t") [[T#x|L]] [^1] [l *e*](<u v>) ***s*** ~~k~~ ==m== __b__ _i_')).toEqual([
      { type: 'text', text: 'a ' },
      { type: 'code', text: 'c' },
      { type: 'text', text: ' ' },
      { type: 'image', src: 'i.png', alt: 'alt' },
      { type: 'text', text: ' ' },
      { type: 'wiki', target: 'T', label: 'L' },
      { type: 'text', text: ' ' },
      { type: 'footnote', label: '1' },
      { type: 'text', text: ' ' },
      { type: 'link', href: 'u v', children: [{ type: 'text', text: 'l ' }, { type: 'em', children: [{ type: 'text', text: 'e' }] }] },
      { type: 'text', text: ' ' },
      { type: 'strong', children: [{ type: 'text', text: 's' }] },
      { type: 'text', text: ' ' },
      { type: 'strike', children: [{ type: 'text', text: 'k' }] },
      { type: 'text', text: ' ' },
      { type: 'mark', children: [{ type: 'text', text: 'm' }] },
      { type: 'text', text: ' ' },
      { type: 'strong', children: [{ type: 'text', text: 'b' }] },
      { type: 'text', text: ' ' },
      { type: 'em', children: [{ type: 'text', text: 'i' }] },
    ]);
  });

  it.each([
    ['** unbalanced', [{ type: 'text', text: '** unbalanced' }]],
    ['* * blank between', [{ type: 'text', text: '* * blank between' }]],
    ['``', [{ type: 'text', text: '``' }]],
    ['[[Target]]', [{ type: 'wiki', target: 'Target', label: 'Target' }]],
    ['[a](b%20c)', [{ type: 'link', href: 'b%20c', children: [{ type: 'text', text: 'a' }] }]],
  ])('%j', (text, nodes) => {
    expect(parseInlineMarkdown(text)).toEqual(nodes);
  });
});

describe('parseBlockMarkdown', () => {
  it('reads block kinds', () => {
    const blocks = parseBlockMarkdown(
      [
        '~~~c++',
        '```not closing',
        '~~~',
        '  ## Heading ##',
        '***',
        '[^n]: note text',
        '> quoted',
        '>> deeper',
        '| h1 | h2 |',
        '|---|:-:|',
        '| a | b |',
        '- one',
        '     - [x] done',
        '1. first',
        'para line 1',
        'para line 2',
        '| not a table |',
        '```two words',
      ].join('\n'),
    );
    expect(blocks.map((block) => block.type)).toEqual([
      'code', 'heading', 'hr', 'footnoteDef', 'quote', 'table', 'list', 'list', 'paragraph', 'paragraph', 'code',
    ]);
    expect(blocks[0]).toEqual({ type: 'code', lang: 'c++', text: '```not closing' });
    expect(blocks[1]).toMatchObject({ type: 'heading', level: 2, inline: [{ type: 'text', text: 'Heading ##' }] });
    expect(blocks[4]).toEqual({
      type: 'quote',
      blocks: [
        { type: 'paragraph', inline: [{ type: 'text', text: 'quoted' }] },
        { type: 'quote', blocks: [{ type: 'paragraph', inline: [{ type: 'text', text: 'deeper' }] }] },
      ],
    });
    expect(blocks[6]).toMatchObject({ ordered: false, items: [{ level: 0, checked: null }, { level: 2, checked: true }] });
    expect(blocks[8]).toEqual({ type: 'paragraph', inline: [{ type: 'text', text: 'para line 1\npara line 2' }] });
    // A fence's info text may hold more than its language.
    expect(blocks[10]).toEqual({ type: 'code', lang: 'two', text: '' });
  });

  it('runs an unclosed fence to the end and keeps "[ ]" without text as an item text', () => {
    expect(parseBlockMarkdown('```\nx\ny')).toEqual([{ type: 'code', lang: '', text: 'x\ny' }]);
    expect(parseBlockMarkdown('- [ ]')).toEqual([
      { type: 'list', ordered: false, items: [{ inline: [{ type: 'text', text: '[ ]' }], checked: null, level: 0 }] },
    ]);
  });
});

describe('renderPlainText', () => {
  const note = [
    '---',
    'id: x',
    '---',
    '# Title',
    '',
    'Some **bold** and ==marked== text.',
    '',
    '- [x] done',
    '1. item',
    '',
    '> quoted line',
  ].join('\n');

  it('renders a note in both flavours', () => {
    expect(renderPlainText(note)).toBe('**Title**\n\nSome **bold** and marked text.\n\n☑ done\n\n1. item\n\n│ __quoted line__');
    expect(renderPlainText(note, { flavour: 'plain' })).toBe('Title\n\nSome bold and marked text.\n\n☑ done\n\n1. item\n\n│ quoted line');
  });

  it.each([
    ['code block', '```ts\nconst a = 1;\n```', '```ts\nconst a = 1;\n```', 'const a = 1;'],
    ['inline code', 'use `x`', 'use `x`', 'use x'],
    ['hr', 'a\n\n---\n\nb', 'a\n\n———\n\nb', 'a\n\n———\n\nb'],
    ['footnote', 'see [^1]\n\n[^1]: the note', 'see [1]\n\n1: the note', 'see [1]\n\n1: the note'],
    ['bullets and numbers', '- a\n  - b\n1. x\n2. [ ] task\n3. y', '• a\n  • b\n\n1. x\n☐ task\n2. y', '• a\n  • b\n\n1. x\n☐ task\n2. y'],
    ['strike and em', '~~gone~~ *it* _it_', '~~gone~~ __it__ __it__', 'gone it it'],
    ['image with size', '![Photo | 300](a.png) ![](b.png)', 'Photo', 'Photo'],
    ['links', '[https://x.org/](https://x.org/) [x.org](https://x.org/) [site](https://x.org) [[Note|Shown]] [[Plain]]',
      'https://x.org/ https://x.org/ site — https://x.org Shown Plain', 'https://x.org/ https://x.org/ site — https://x.org Shown Plain'],
    ['light tags', 'a<br/> <u>b</u> <sup>c</sup>', 'a b c', 'a b c'],
    ['multi-line bold', '**one\ntwo**', '**one**\n**two**', 'one\ntwo'],
  ])('%s', (_name, text, telegram, plain) => {
    expect(renderPlainText(text)).toBe(telegram);
    expect(renderPlainText(text, { flavour: 'plain' })).toBe(plain);
  });

  it('pads table columns by code points', () => {
    const table = '| name | n |\n|---|---|\n| ёж 😀 | 10 |\n| a | 2 |';
    expect(renderPlainText(table, { flavour: 'plain' })).toBe('name  n\nёж 😀  10\na     2');
    expect(renderPlainText(table)).toBe('```\nname  n\nёж 😀  10\na     2\n```');
  });

  it('labels links and cleans inline text', () => {
    expect(linkLabel(' text ', '')).toBe('text');
    expect(linkLabel('', 'u')).toBe('u');
    expect(linkLabel('example.com', 'http://example.com/')).toBe('http://example.com/');
    expect(linkLabel('example.com/', 'https://example.com/')).toBe('example.com/ — https://example.com/');
    expect(cleanInlineText('<DETAILS ><summary>S</summary>x</details> ==a== ==b=c==')).toBe('Sx a ==b=c==');
  });
});

describe('hostile texts for the exporters', () => {
  // Each finishes quickly on a linear parser; a scan that starts over at every opening would not.
  const cases: [string, () => string][] = [
    ['backtick runs of growing length, none closed', () => Array.from({ length: 2000 }, (_, i) => '`'.repeat((i % 40) + 1) + ' x ').join('')],
    ['link destinations opening parentheses without end', () => '[a](b('.repeat(50_000)],
    ['autolink and entity starts without end', () => '<ab:c &amp &#x '.repeat(50_000)],
    ['a list nested 2,000 levels deep', () => Array.from({ length: 2000 }, (_, i) => `${' '.repeat(i * 2)}- item`).join('\n')],
    ['table rows of 20,000 cells', () => `${'a|'.repeat(20_000)}\n${'-|'.repeat(20_000)}\n${'\\|b|'.repeat(20_000)}`],
    ['emphasis that never closes in 100,000 words', () => 'a *b _c ~~d ==e '.repeat(25_000)],
  ];

  it.each(cases)('%s', { timeout: 60_000 }, (_name, make) => {
    const text = make();
    expect(Array.isArray(parseBlockMarkdown(text))).toBe(true);
    expect(typeof renderPlainText(text)).toBe('string');
  });
});
