import { describe, expect, it } from 'vitest';
import { convertImportSource, decodeXmlEntities, enexElementText, enmlToMarkdown, htmlTableToMarkdown, importEnex, parseEnexDate } from '../../src/import';
import { shortContentHash } from '../../src/vault';
import { chosen, fixtureBytes } from './fixtures';

const NOW = Date.UTC(2025, 5, 1, 12);
const now = () => NOW;
const PNG = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52, 0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0, 0x1f, 0x15, 0xc4, 0x89]);

describe('Evernote files', () => {
  const bundle = importEnex(fixtureBytes('sample.enex'), now);

  it('gives one note per note element at the top, titled by its heading, with tags at the end', () => {
    expect(bundle.notes.map((note) => note.relativePath)).toEqual(['Планы & идеи- март.md', 'Без названия.md', 'Странная дата.md']);
    const [first, second] = bundle.notes;
    expect(first.body.startsWith('# Планы & идеи: март\n\n## Список\n- [x] Купить **хлеб**\n- [ ] Позвонить\n- [ ] Без отметки\n')).toBe(true);
    expect(first.body.endsWith('\n\n#рабочее #to-do\n')).toBe(true);
    expect(second.body).toBe('# Без названия\n\nБез заголовка\n\n> цитата\n\n- раз\n- два\n');
    expect(bundle.folders).toBe(0);
    expect(bundle.linksRewritten).toBeUndefined();
    expect(bundle.warnings).toEqual(['Планы & идеи: март: зашифрованный фрагмент Evernote не расшифрован, он оставлен в заметке как есть']);
  });

  it('stores resources under the note date and content hash in their kind folders, linked at the end', () => {
    const hash = shortContentHash(PNG);
    const [image, zip, pdf] = bundle.assets;
    expect(image.relativePath).toBe(`Images/2024-03-01_${hash}.png`);
    expect(image.data).toEqual(PNG);
    // Without a file name the MIME type gives the extension, ".bin" for types outside the table.
    expect(zip.relativePath).toMatch(/^Other files\/2024-03-01_[0-9a-f]{6}\.bin$/);
    // A file name without a dot takes the MIME type's extension too.
    expect(pdf.relativePath).toMatch(/^Other files\/2024-03-01_[0-9a-f]{6}\.pdf$/);
    const body = bundle.notes[0].body;
    expect(body).toContain(`\n\n![scan.png](Images/2024-03-01_${hash}.png)\n\n[${zip.relativePath.slice(12)}](<${zip.relativePath}>)\n\n[Q&A](<${pdf.relativePath}>)\n\n#рабочее`);
  });

  it('keeps tables, links as written, escaped text and encrypted sections', () => {
    const body = bundle.notes[0].body;
    expect(body).toContain('\n\n| Кто | Что |\n| --- | --- |\n| Аня | отчёт |\n| Боря | план |\n\n');
    expect(body).toContain('[сайт](https://example.com/?a=1&b=2) и [странная](javascript:alert(1))');
    expect(body).toContain('Текст &lt;не тег&gt; и <b>\n');
    expect(body).toContain('RU5DMAAAAAAAAAAAc2VjcmV0');
    expect(bundle.notes[2].body).toBe('# Странная дата\n\nстрока\nвторая\n---\nтретья ~~зачёркнуто~~ `x = 1`\n');
  });

  it('reads a text as well as bytes, and warns when there is no note', () => {
    expect(importEnex('<en-export><note><title>T</title></note></en-export>', now).notes).toEqual([{ relativePath: 'T.md', body: '# T\n\n\n' }]);
    for (const input of ['', '<en-export><note attr="x"><title>T</title></note></en-export>', new Uint8Array([0x3c, 0x6e, 0x6f, 0x74, 0x65, 0x3e])]) {
      const empty = importEnex(input, now);
      expect(empty.notes).toEqual([]);
      expect(empty.warnings).toEqual(['В файле .enex не найдено ни одной заметки']);
    }
  });

  it('dates resources of a note without a created element today, and skips resources without data', () => {
    const enex = '<note><title>x</title><resource><mime>image/png</mime></resource><resource><data>!!aGk=??</data><mime>text/plain</mime><file-name>a.b.TXT</file-name></resource></note>';
    const result = importEnex(enex, now);
    expect(result.assets.map((asset) => [asset.relativePath, new TextDecoder().decode(asset.data)])).toEqual([
      [`Other files/2025-06-01_${shortContentHash(new TextEncoder().encode('hi'))}.TXT`, 'hi'],
    ]);
    expect(result.notes[0].body).toBe(`# x\n\n[a.b.TXT](<${result.assets[0].relativePath}>)\n`);
  });
});

describe('Evernote files as exporters write them', () => {
  const bundle = importEnex(fixtureBytes('shapes.enex'), now);
  const [shopping, code] = bundle.notes;

  it('keeps checklists with their state and nested lists under their items', () => {
    expect(shopping.body.split('\n').slice(2, 10)).toEqual([
      '- [x] Хлеб',
      '- [ ] Молоко',
      '  - [x] овсяное',
      '- [ ] Сыр',
      '',
      '- [x] старый флажок',
      '- раз',
      '  1. вложенный',
    ]);
    expect(shopping.body).toContain('\n  2. ещё\n');
  });

  it('fences code blocks verbatim, joins nested CDATA, and keeps encrypted sections as a marked block', () => {
    expect(code.body).toContain('До кода\n\n```\n# не заголовок\nx = *y* && z\n\n  if (a ]]> b) {}\n```\n\nПосле кода');
    expect(code.body).toContain(
      'Секрет:\n\n> [!warning] Зашифрованный фрагмент Evernote (подсказка: год рождения)\n> ```\n> RU5DMAAAAAAAAAAAc2VjcmV0\n> ```\n\nДальше текст',
    );
    expect(bundle.warnings).toEqual(['Код: зашифрованный фрагмент Evernote не расшифрован, он оставлен в заметке как есть']);
  });

  it('stores each distinct attachment once, data images included, and names odd file names safely', () => {
    const image = bundle.assets[0].relativePath;
    expect(bundle.assets.map((asset) => asset.relativePath)).toEqual([image, expect.stringMatching(/^Other files\/2024-04-10_[0-9a-f]{6}\.pdf$/)]);
    expect(image).toMatch(/^Images\/2024-04-10_[0-9a-f]{6}\.png$/);
    // The data image and the resource of the second note are the same bytes as the first note's photo.
    expect(code.body).toContain(`\n![](${image})\n\n![photo.png](${image})\n`);
    expect(shopping.body).toContain(`[счёт \\[май\\].pdf?dl=1](<${bundle.assets[1].relativePath}>)`);
  });

  it('imports every chosen .enex file, saying which one held no notes', () => {
    const files = chosen({ 'a.enex': fixtureBytes('shapes.enex'), 'b.ENEX': fixtureBytes('sample.enex'), 'c.enex': '<en-export/>' });
    const both = convertImportSource('evernote', files);
    expect(both.notes.map((note) => note.relativePath)).toEqual(['Покупки.md', 'Код.md', 'Планы & идеи- март.md', 'Без названия.md', 'Странная дата.md']);
    expect(both.warnings).toContain('c.enex: В файле .enex не найдено ни одной заметки');
  });
});

describe('ENEX pieces', () => {
  it.each([
    ['compact UTC', '20240301T101500Z', Date.UTC(2024, 2, 1, 10, 15)],
    ['compact without Z is UTC too', ' 20240301T101500 ', Date.UTC(2024, 2, 1, 10, 15)],
    ['an ISO date', '2023-12-31T23:30:00Z', Date.UTC(2023, 11, 31, 23, 30)],
    ['an unreadable date is now', 'когда-то', NOW],
    ['the epoch itself counts as unreadable', '1970-01-01T00:00:00Z', NOW],
  ])('dates: %s', (_case, text, expected) => {
    expect(parseEnexDate(text, now)).toBe(expected);
  });

  it.each([
    ['the ampersand decoded last', '&amp;lt; &lt;', '&lt; <'],
    ['quotes, apostrophes, blanks and decimal references', '&quot;a&apos; &nbsp;&#1046;&#128512;', '"a\'  Ж😀'],
    ['hexadecimal and out-of-range references stay', '&#x41; &#99999999;', '&#x41; &#99999999;'],
  ])('entities: %s', (_case, text, expected) => {
    expect(decodeXmlEntities(text)).toBe(expected);
  });

  it('takes the first element of a name with any attributes, trimmed, letter case mattering', () => {
    const xml = '<Title>no</Title><titles>no</titles><title lang="ru">  Да  </title><title>второй</title>';
    expect(enexElementText(xml, 'title')).toBe('Да');
    expect(enexElementText('<title/>', 'title')).toBe('');
    expect(enexElementText('<title>open', 'title')).toBeNull();
  });

  it.each([
    ['headings with clean content', '<h3 class="x">A <span>b</span></h3>', '### A b'],
    ['line breaks and rules', 'a<br>b<BR/>c<hr />d', 'a\nb\nc\n---\nd'],
    ['the nearest closing tag ends an element', '<b>x<b>y</b>z</b>', '**xy**z'],
    ['tag names are matched whole', '<body><b>x</b><bdi>y</bdi></body>', '**x**y'],
    ['tag names in any letter case', '<B>x</b> <Em>y</EM> <UL><Li>z</LI></ul>', '**x** *y*\n\n- z'],
    ['a code block in any letter case', '<DIV style="-en-codeblock:true"><div># a</div><DIV>*b*</DIV></div><P>c</p>', '```\n# a\n*b*\n```\n\nc'],
    ['a link without a quoted href loses its tags only', "<a href='x'>t</a> <a name=\"n\">u</a>", 't u'],
    ['images with a quoted src', '<img alt="a" src="p.png"/><img src=bare>', '![](p.png)'],
    ['a list straight inside a list goes under the item before it', '<ul><li>a</li><ol><li>b</li></ol></ul>', '- a\n  1. b'],
    ['an element left open is text', '<b>open <i>x</i>', 'open *x*'],
    ['decoded tags inside formatting stay text', '<b>&lt;b&gt; &amp;lt;</b>', '**<b> &lt;**'],
    ['trailing blanks and runs of empty lines go', '<p>a   </p><p></p><p></p><p>b</p>', 'a\n\nb'],
    ['comments and declarations go', '<!-- c --><?xml version="1.0"?><!DOCTYPE en-note>x', 'x'],
    ['a lone "<" is text', 'a < b > c', 'a < b > c'],
  ])('markup: %s', (_case, enml, markdown) => {
    expect(enmlToMarkdown(enml)).toBe(markdown);
  });

  it('writes a table with a header row and unpadded rows between blank lines', () => {
    expect(htmlTableToMarkdown('<table><tr><th>A</th><td>B</td></tr><tr><td> 1 </td></tr></table>')).toBe('\n\n| A | B |\n| --- | --- |\n| 1 |\n\n');
    expect(htmlTableToMarkdown('<table></table>')).toBe('');
  });
});
