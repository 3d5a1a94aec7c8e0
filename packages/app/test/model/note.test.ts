// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  applyTitle,
  countWords,
  displayTitle,
  escapeRegExp,
  extractLinks,
  extractTags,
  extractWikiLinks,
  hasTasks,
  hasUrlScheme,
  isImagePath,
  isoDate,
  localImagePaths,
  markdownLinkTarget,
  normalizeTerm,
  ownerKeyOf,
  plainText,
  splitTitle,
  stripMarkdown,
  summarizeNote,
  truncateAtWord,
  wordTokens,
} from '../../src/model';

describe('text helpers', () => {
  it('normalises, tokenises and counts', () => {
    expect(normalizeTerm('ЁЛКА Straße')).toBe('елка straße');
    expect(wordTokens('Привет, мир_1! x²')).toEqual([
      { term: 'привет', start: 0, end: 6 },
      { term: 'мир_1', start: 8, end: 13 },
      { term: 'x²', start: 15, end: 17 },
    ]);
    expect(countWords('Привет, мир — snake_case 42')).toBe(5);
    expect(countWords('слово—слово')).toBe(1);
    expect(countWords('«цитата»\u00a0x 😀')).toBe(3);
    expect(countWords('')).toBe(0);
  });

  it('truncates at a word', () => {
    const words = 'a'.repeat(150) + ' ' + 'b'.repeat(349);
    expect(truncateAtWord(words, 200)).toBe('a'.repeat(150) + '…');
    const early = 'a'.repeat(100) + ' ' + 'b'.repeat(399);
    expect(truncateAtWord(early, 200)).toBe(early.slice(0, 200) + '…');
    expect(truncateAtWord('short', 200)).toBe('short');
  });

  it('answers the small helpers', () => {
    expect(isoDate(Date.UTC(2024, 0, 5, 23, 59))).toBe('2024-01-05');
    expect(escapeRegExp('a.b*c(d)[e]\\')).toBe('a\\.b\\*c\\(d\\)\\[e\\]\\\\');
    expect(ownerKeyOf('  Me@Example.COM ')).toBe('me@example.com');
    expect(ownerKeyOf(null)).toBe('local');
    expect(ownerKeyOf('  ')).toBe('local');
    expect(markdownLinkTarget('Other files/a b.pdf')).toBe('<Other files/a b.pdf>');
    expect(markdownLinkTarget('x(1).png')).toBe('<x(1).png>');
    expect(markdownLinkTarget('Images/a.png')).toBe('Images/a.png');
    expect(isImagePath('a/B.JPEG?v=2')).toBe(true);
    expect(isImagePath('a.png.txt')).toBe(false);
    expect(hasUrlScheme('https://x')).toBe(true);
    expect(hasUrlScheme('mailto:a@b')).toBe(true);
    expect(hasUrlScheme('./a.md')).toBe(false);
    expect(hasUrlScheme('1ab:x')).toBe(false);
  });
});

describe('titles', () => {
  it.each([
    ['\n\n# Title **bold**\n\n\nBody', 'Title **bold**', 'Body'],
    ['## Second\ntext', '', '## Second\ntext'],
    ['#NoBlank\ntext', '', '#NoBlank\ntext'],
    ['#\tTabbed #\nx', 'Tabbed #', 'x'],
    ['', '', ''],
    ['---\nid: 1\n---\n# T\n\nrest', 'T', '---\nid: 1\n---\nrest'],
  ])('splitTitle(%j)', (text, title, body) => {
    expect(splitTitle(text)).toEqual({ title, body });
  });

  it('applies titles', () => {
    expect(applyTitle('  New ', '---\nid: 1\n---\n\n\nbody')).toBe('---\nid: 1\n---\n# New\n\nbody');
    expect(applyTitle('New', '')).toBe('# New\n');
    expect(applyTitle('', 'body\nmore')).toBe('body\nmore');
    expect(displayTitle('# [[Link|Alias]] and *em* `code`')).toBe('Alias and em code');
  });
});

describe('plain text', () => {
  it.each([
    ['![alt](a.png)', 'alt'],
    ['[[Target#Anchor|Alias]] [[ Plain ]] [[a#b]]', 'Alias Plain a'],
    ['[text](http://x) [^1] [note]', 'text  [note]'],
    ['***a*** ___b___ **c** __d__ *e* _f_', 'a b c d e f'],
    ['snake_case_name', 'snakecasename'],
    ['~~gone~~ ==mark== `code`', 'gone mark code'],
    ['a <span class="x">b</span> < c', 'a b < c'],
    ['** not closed', '** not closed'],
    ['[x [y](z)', 'x [y'],
    // A link to a heading of the same note reads as its alias, else its heading.
    ['see [[#Set up sync]] and [[# Intro | the start ]]', 'see Set up sync and the start'],
    ['[[#]] [[#|]]', '[[#]] [[#|]]'],
    // An embed reads as its link, without the "!".
    ['![[Events.base]] ![[photo.png|caption]] ![[#Heading]]', 'Events.base caption Heading'],
    ['Wow! [[Note]]!', 'Wow! Note!'],
  ])('stripMarkdown(%j)', (line, expected) => {
    expect(stripMarkdown(line)).toBe(expected);
  });

  // Each step works on what the steps before it left, so markers brought together by a removal pair up.
  it.each([
    ['*[](y)*a*[](z)*', 'a'],
    ['*___*x___', '**x'],
    ['[![](x)[a]]', 'a'],
    ['~*~x*', '~~x'],
    ['~[^1]~z~~', 'z'],
    ['=[](a)=b=', '==b='],
    ['a <[](b)b> c', 'a  c'],
    ['**[[Note]]**', 'Note'],
    ['_[[x|*y*]]_', '*y*'],
    ['`a` ==b== ~~c~~ <i>d</i>', 'a b c d'],
    ['Обычная строка без разметки! 100%', 'Обычная строка без разметки! 100%'],
  ])('stripMarkdown(%j) after earlier steps', (line, expected) => {
    expect(stripMarkdown(line)).toBe(expected);
  });

  it('renders a body line by line', () => {
    const body = [
      '# Heading',
      '> quoted **text**',
      '- [x] done task',
      '  * nested bullet',
      '12) twelve',
      '---',
      '| a | b |',
      '| :-- | --: |',
      '| 1 | 2 |  ',
      '```js',
      '**kept** as is',
      '~~~',
      'after',
    ].join('\n');
    expect(plainText(body)).toBe(
      ['Heading', 'quoted text', 'done task', 'nested bullet', 'twelve', ' a | b ', ' 1 | 2 ', '**kept** as is', 'after'].join('\n'),
    );
  });
});

describe('tags, links and flags', () => {
  it('finds tags outside code', () => {
    const text = [
      '#Tag and #tag and #TAG, #nested/child #bad/1x #1digit',
      'word#notag ##double /#frag # heading \\#escaped',
      '`#incode` #после-кода',
      '```',
      '#fenced',
      '```',
      '(#ok_tag)',
    ].join('\n');
    expect(extractTags(text)).toEqual(['Tag', 'nested/child', 'bad', 'после-кода', 'ok_tag']);
  });

  it.each([
    ['a fence inside a quote', '> colours:\n> ```css\n> a { color: #ff0000; }\n> ```\n> #after', ['after']],
    ['a fence in a nested quote', '> > ```\n> > #ff0000\n> > ```\n#after', ['after']],
    ['a fence right after a list marker', '- ```\n  #ff0000\n  ```\n- #after', ['after']],
    ['a fence after a numbered marker', '1. ~~~\n   #ff0000\n   ~~~\n#after', ['after']],
    ['a quoted fence that the quote ends before it closes', '> ```\n> #ff0000\n\n#after', ['after']],
    ['a quoted fence line inside a plain block', '```\n> ```\n#ff0000\n```\n#after', ['after']],
    ['a digit first, before an emoji', '#0🌲 and #ёлка🌲 and #a0🌲', ['ёлка', 'a0']],
  ])('skips the code of %s', (_name, text, tags) => {
    expect(extractTags(text)).toEqual(tags);
  });

  it('skips a wiki link and a Markdown link written inside quoted code', () => {
    const summary = summarizeNote('> ```\n> [[Other]] [x](y.md)\n> ```\n');
    expect(summary.wikiLinks).toEqual([]);
    expect(summary.links).toEqual([]);
  });

  it('finds no tag inside a wiki link', () => {
    const text = [
      'Read [[#Set up sync]] first, then [[Note#Heading]] and [[Note#^block]].',
      '![[Note#Heading|alias]] [[Plans #work]] [[#Тема|другая]] #real',
      '[[unclosed #open and #also',
    ].join('\n');
    expect(extractTags(text)).toEqual(['real', 'open', 'also']);
    const summary = summarizeNote('# Title\n\nSee [[#Set up sync]] and ![[photo.png|caption]].');
    expect(summary.tags).toEqual([]);
    expect(summary.snippet).toBe('See Set up sync and caption.');
    // A link to a heading of the same note is no link to another note.
    expect(summary.wikiLinks.map((link) => link.target)).toEqual(['photo.png']);
  });

  it('finds wiki links', () => {
    expect(extractWikiLinks('see [[ Note #Part | Shown ]] and [[ ]] and `[[code]]`')).toEqual([
      { target: 'Note', anchor: 'Part', alias: 'Shown', start: 4, end: 28 },
      { target: '', start: 33, end: 38 },
    ]);
    expect(extractWikiLinks('[[a\nb]] [[|x]] [[#y]] [[ok]]')).toEqual([{ target: 'ok', start: 22, end: 28 }]);
    // Only the first "#" and the "|" after it part the link; the alias keeps later ones.
    expect(extractWikiLinks('[[Заметка 😀#Раздел|Имя #x|y]]')).toEqual([
      { target: 'Заметка 😀', anchor: 'Раздел', alias: 'Имя #x|y', start: 0, end: 30 },
    ]);
  });

  it('finds links with both destination forms', () => {
    const text = '![pic](Images/my%20photo.png "Title") [doc](<Other files/a b.pdf>) [p](100%) [n](../b.md#x) ![x](y';
    expect(extractLinks(text)).toEqual([
      { image: true, text: 'pic', url: 'Images/my photo.png', start: 0, end: 37 },
      { image: false, text: 'doc', url: 'Other files/a b.pdf', start: 38, end: 66 },
      { image: false, text: 'p', url: '100%', start: 67, end: 76 },
      { image: false, text: 'n', url: '../b.md#x', start: 77, end: 91 },
    ]);
    expect(extractLinks('[a](%2F%3F) `[b](c)` [c]( x)')).toEqual([{ image: false, text: 'a', url: '%2F%3F', start: 0, end: 11 }]);
  });

  it.each([
    ['web link', '[w](https://example.com)', { hasLink: true, hasFile: false, hasImage: false }],
    ['note link', '[n](other.md)', { hasLink: true, hasFile: true, hasImage: false }],
    ['anchor', '[n](#section)', { hasLink: true, hasFile: true, hasImage: false }],
    ['remote png', '[w](https://x.org/a.png)', { hasLink: false, hasFile: false, hasImage: true }],
    ['wiki only', '[[Other]]', { hasLink: true, hasFile: false, hasImage: false }],
    ['image', '![](a.gif)', { hasLink: false, hasFile: false, hasImage: true }],
  ])('flags of a %s', (_name, text, flags) => {
    const summary = summarizeNote(text);
    expect({ hasLink: summary.hasLink, hasFile: summary.hasFile, hasImage: summary.hasImage }).toEqual(flags);
  });

  it('finds tasks, also in code', () => {
    expect(hasTasks('```\n  - [ ] inside\n```')).toBe(true);
    expect(hasTasks('+\t[X] tabbed')).toBe(true);
    expect(hasTasks('- [y] not a task\n-[ ] nor this')).toBe(false);
  });

  it('lists local image paths', () => {
    const text = '![a](Images/a.png?x=1) ![b](Images/a.png#y) ![c](https://x/c.png) ![d](//cdn/d.png) ![e](data:image/png;base64,AA) ![f](doc.pdf) ![g](b.JPG) [h](h.png)';
    expect(localImagePaths(text)).toEqual(['Images/a.png', 'b.JPG']);
    expect(localImagePaths(text, 1)).toEqual(['Images/a.png']);
  });
});

describe('summarizeNote', () => {
  it('summarises a note', () => {
    const text = [
      '---',
      'id: n1',
      'tags: [fm]',
      '---',
      '',
      '# My **Title**',
      '',
      'First paragraph with #inline tag and [[Other Note]].',
      '',
      '- [ ] task',
      '```',
      'code #nottag',
      '```',
    ].join('\n');
    const summary = summarizeNote(text);
    expect(summary.title).toBe('My Title');
    expect(summary.snippet).toBe('First paragraph with #inline tag and Other Note. task code #nottag');
    expect(summary.tags).toEqual(['inline']);
    expect(summary.wikiLinks.map((link) => link.target)).toEqual(['Other Note']);
    expect(summary.hasTodo).toBe(true);
    expect(summary.hasLink).toBe(true);
    expect(summary.frontmatter!.get('id')).toBe('n1');
    expect(summary.body.startsWith('# My **Title**')).toBe(true);
    expect(summary.wordCount).toBe(13);
    expect(summary.plain).toBe(plainText(summary.body));
    expect(summary.plain).toBe(summary.plain);
  });

  it('snippets the text after the title only, cut at 200 characters', () => {
    const summary = summarizeNote(`# T\n\n${'слово '.repeat(100)}`);
    expect(summary.snippet.length).toBeLessThanOrEqual(201);
    expect(summary.snippet.endsWith('слово…')).toBe(true);
    expect(summarizeNote('no title here').snippet).toBe('no title here');
    expect(summarizeNote('no title here').title).toBe('');
  });
});
