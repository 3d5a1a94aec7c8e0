import { describe, expect, it } from 'vitest';
import { renderDocx } from '../../src/export';
import { bodyOf, partNames, partsOf, stressNotes, packageComplaints } from './docx-helpers';

const body = (text: string) => bodyOf(renderDocx({ body: text }));

describe('the DOCX package', () => {
  it('holds the six parts in order, each well-formed XML with its declaration on the first line', () => {
    const packages = new Map(stressNotes.map((note) => [note.name, renderDocx(note)]));
    packages.set('every-construct', renderDocx({ body: '# T\n\n> q\n\n- a\n\n1. b\n\n| x |\n|---|\n| y |\n\n---\n\n[^n]: d' }));
    for (const docx of packages.values()) {
      const parts = partsOf(docx);
      expect([...parts.keys()]).toEqual(partNames);
      for (const text of parts.values()) {
        expect(text.split('\n')[0]).toBe('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>');
      }
    }
    expect(packageComplaints(packages)).toBe('');
  });

  it('gives an empty body nothing but the section properties', () => {
    const document = partsOf(renderDocx({ body: '' })).get('word/document.xml')!;
    expect(document).toMatch(/<w:body><w:sectPr><w:pgSz w:w="11906" w:h="16838"\/><w:pgMar [^>]*\/><\/w:sectPr><\/w:body>/);
    expect(document).toContain('w:top="1134" w:right="1134" w:bottom="1134" w:left="1134"');
  });

  it('leaves the front matter out and writes the top heading as Heading1', () => {
    expect(body('---\nid: x\n---\n# План\n\ntext')).toBe(
      '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t xml:space="preserve">План</w:t></w:r></w:p>' +
        '<w:p><w:r><w:t xml:space="preserve">text</w:t></w:r></w:p>',
    );
  });

  it.each([
    [
      'a code block of three lines, the middle one empty',
      '```\na\n\nb\n```',
      '<w:p><w:pPr><w:shd w:val="clear" w:fill="F1EFE9"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas"/></w:rPr><w:t xml:space="preserve">a</w:t></w:r></w:p>' +
        '<w:p><w:pPr><w:shd w:val="clear" w:fill="F1EFE9"/></w:pPr></w:p>' +
        '<w:p><w:pPr><w:shd w:val="clear" w:fill="F1EFE9"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas"/></w:rPr><w:t xml:space="preserve">b</w:t></w:r></w:p>',
    ],
    [
      'bold inline code: one run with the code font and bold',
      '**`x`**',
      '<w:p><w:r><w:rPr><w:rFonts w:ascii="Consolas" w:hAnsi="Consolas"/><w:b/></w:rPr><w:t xml:space="preserve">x</w:t></w:r></w:p>',
    ],
    [
      'a link: coloured, underlined text without its address',
      '[сайт](https://example.com)',
      '<w:p><w:r><w:rPr><w:color w:val="2F6F5E"/><w:u w:val="single"/></w:rPr><w:t xml:space="preserve">сайт</w:t></w:r></w:p>',
    ],
    [
      'every flag at once, in schema order',
      '==~~**[*x*](u)**~~==',
      '<w:p><w:r><w:rPr><w:b/><w:i/><w:strike/><w:color w:val="2F6F5E"/><w:highlight w:val="yellow"/><w:u w:val="single"/></w:rPr><w:t xml:space="preserve">x</w:t></w:r></w:p>',
    ],
    [
      'images as their alt text (else their source) in italics, wiki links as links, footnotes bracketed',
      '![Схема](a.png) ![](b.png) [[Plan|План]] [^1]',
      '<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">Схема</w:t></w:r><w:r><w:t xml:space="preserve"> </w:t></w:r>' +
        '<w:r><w:rPr><w:i/></w:rPr><w:t xml:space="preserve">b.png</w:t></w:r><w:r><w:t xml:space="preserve"> </w:t></w:r>' +
        '<w:r><w:rPr><w:color w:val="2F6F5E"/><w:u w:val="single"/></w:rPr><w:t xml:space="preserve">План</w:t></w:r><w:r><w:t xml:space="preserve"> </w:t></w:r>' +
        '<w:r><w:t xml:space="preserve">[1]</w:t></w:r></w:p>',
    ],
    [
      'text escaped, the single quote kept, forbidden characters gone',
      `a<b & "c" 'd'\u0001\u0008\u000c\ufffe`,
      `<w:p><w:r><w:t xml:space="preserve">a&lt;b &amp; &quot;c&quot; 'd'</w:t></w:r></w:p>`,
    ],
    ['a run of forbidden characters only writes no run', '\u0001\u0002', '<w:p></w:p>'],
    [
      'tasks start with their box',
      '- [x] готово\n- [ ] открыто',
      '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t xml:space="preserve">☑ </w:t></w:r><w:r><w:t xml:space="preserve">готово</w:t></w:r></w:p>' +
        '<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t xml:space="preserve">☐ </w:t></w:r><w:r><w:t xml:space="preserve">открыто</w:t></w:r></w:p>',
    ],
    [
      'a quote: paragraphs bordered and indented, a heading inside it as outside, nested quotes too',
      '> # H\n> p\n> > q',
      '<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:t xml:space="preserve">H</w:t></w:r></w:p>' +
        '<w:p><w:pPr><w:pBdr><w:left w:val="single" w:sz="12" w:color="D9D5CB"/></w:pBdr><w:ind w:left="360"/></w:pPr><w:r><w:t xml:space="preserve">p</w:t></w:r></w:p>' +
        '<w:p><w:pPr><w:pBdr><w:left w:val="single" w:sz="12" w:color="D9D5CB"/></w:pBdr><w:ind w:left="360"/></w:pPr><w:r><w:t xml:space="preserve">q</w:t></w:r></w:p>',
    ],
    [
      'a rule and a footnote definition',
      '---\n\n[^1]: **сноска**',
      '<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" w:color="D9D5CB"/></w:pBdr></w:pPr></w:p>' +
        '<w:p><w:pPr><w:pBdr><w:left w:val="single" w:sz="12" w:color="D9D5CB"/></w:pBdr><w:ind w:left="360"/></w:pPr><w:r><w:t xml:space="preserve">1. </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">сноска</w:t></w:r></w:p>',
    ],
  ])('%s', (_case, text, xml) => {
    expect(body(text)).toBe(xml);
  });

  it('gives each numbered list an instance of its own that starts at its first number', () => {
    const docx = renderDocx({ body: '1. a\n2. b\n\ntext\n\n3. c\n\n- d' });
    const numIds = [...bodyOf(docx).matchAll(/<w:numId w:val="(\d)"\/>/g)].map((m) => m[1]);
    expect(numIds).toEqual(['2', '2', '3', '1']);
    const numbering = partsOf(docx).get('word/numbering.xml')!;
    expect(numbering).toContain('<w:num w:numId="2"><w:abstractNumId w:val="2"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="1"/></w:lvlOverride></w:num>');
    expect(numbering).toContain('<w:num w:numId="3"><w:abstractNumId w:val="2"/><w:lvlOverride w:ilvl="0"><w:startOverride w:val="3"/></w:lvlOverride></w:num>');
  });

  it('writes items nested eight levels deep at level 5', () => {
    const levels = [...body(stressNotes.find((n) => n.name === 'nested-list')!.body).matchAll(/<w:ilvl w:val="(\d)"\/>/g)];
    expect(levels.map((m) => Number(m[1]))).toEqual([0, 1, 2, 3, 4, 5, 5, 5]);
  });

  it('writes a table across the full width with a bold header and rows as ragged as written', () => {
    const xml = body('| A | B |\n| - | - |\n| 1 |\n| 2 | 3 | 4 |');
    expect(xml).toMatch(/^<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"\/><w:tblBorders>/);
    for (const side of ['top', 'left', 'bottom', 'right', 'insideH', 'insideV']) {
      expect(xml).toContain(`<w:${side} w:val="single" w:sz="4" w:color="D9D5CB"/>`);
    }
    const rows = xml.split('<w:tr>').slice(1);
    expect(rows.map((row) => row.split('<w:tc>').length - 1)).toEqual([2, 1, 3]);
    expect(rows[0]).toContain('<w:rPr><w:b/></w:rPr><w:t xml:space="preserve">A</w:t>');
    expect(rows[1]).not.toContain('<w:b/>');
    expect(xml).toContain('<w:tcPr><w:tcW w:w="0" w:type="auto"/></w:tcPr>');
  });

  it('defines six heading styles and bullet and decimal numbering on six levels', () => {
    const parts = partsOf(renderDocx({ body: '' }));
    const styles = parts.get('word/styles.xml')!;
    const sizes = [...styles.matchAll(/w:styleId="Heading(\d)".*?<w:sz w:val="(\d+)"\/>/g)].map((m) => [m[1], m[2]]);
    expect(sizes).toEqual([['1', '44'], ['2', '40'], ['3', '36'], ['4', '32'], ['5', '28'], ['6', '24']]);
    expect(styles).toContain('<w:name w:val="heading 3"/><w:pPr><w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val="2"/></w:pPr>');
    const numbering = parts.get('word/numbering.xml')!;
    expect(numbering.match(/<w:lvlText w:val="•"\/>/g)).toHaveLength(6);
    expect(numbering).toContain('<w:lvl w:ilvl="5"><w:start w:val="1"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%6."/>');
    expect(numbering).toContain('<w:ind w:left="2160" w:hanging="360"/>');
  });
});
