// The exported note reads like the note: one table of Markdown inputs, each through the HTML page,
// the DOCX document and the plain-text renderer.
import { describe, expect, it } from 'vitest';
import { renderDocx, renderHtmlPage } from '../../src/export';
import { renderPlainText } from '../../src/markdown';
import { partsOf } from './docx-helpers';

/** The rendered blocks of the page's body. */
function html(markdown: string): string {
  const page = renderHtmlPage({ title: '', body: markdown, updatedAt: 0 }, { meta: false });
  return page.slice(page.indexOf('<main>\n\n') + 8, page.indexOf('\n</main>'));
}

const RUN_FLAGS: [RegExp, string][] = [
  [/<w:rFonts w:ascii="Consolas"/, 'code'],
  [/<w:b\/>/, 'b'],
  [/<w:i\/>/, 'i'],
  [/<w:color /, 'link'],
];

/**
 * The document's paragraphs one a line: "#numId.level " before a list item, "(style) " before a
 * heading, ">" before a right or centred cell, a run with properties as "{flags:text}".
 */
function docx(markdown: string, title?: string): string[] {
  const document = partsOf(renderDocx(title === undefined ? { body: markdown } : { body: markdown, title })).get('word/document.xml')!;
  const body = /<w:body>(.*)<w:sectPr>/s.exec(document)![1];
  return [...body.matchAll(/<w:p>(.*?)<\/w:p>/gs)].map(([, p]) => {
    let line = '';
    const num = /<w:ilvl w:val="(\d)"\/><w:numId w:val="(\d+)"\/>/.exec(p);
    if (num) line += `#${num[2]}.${num[1]} `;
    const style = /<w:pStyle w:val="(\w+)"\/>/.exec(p);
    if (style) line += `(${style[1]}) `;
    if (/<w:jc w:val="(right|center)"\/>/.test(p)) line += '>';
    for (const [, run] of p.matchAll(/<w:r>(.*?)<\/w:r>/gs)) {
      const text = /<w:t xml:space="preserve">(.*)<\/w:t>/s.exec(run)?.[1] ?? (run.includes('<w:br/>') ? '⏎' : '');
      const flags = RUN_FLAGS.filter(([pattern]) => pattern.test(run)).map(([, flag]) => flag);
      line += flags.length === 0 ? text : `{${flags.join(',')}:${text}}`;
    }
    return line;
  });
}

const plain = (markdown: string) => renderPlainText(markdown, { flavour: 'plain' });

interface Case {
  markdown: string;
  html: string;
  docx: string[];
  plain: string;
}

const cases: Record<string, Case> = {
  'a fence with more than a language in its info text': {
    markdown: '```js {1,3}\nconst a = 1;\n```\nafter',
    html: '<pre data-lang="js"><code>const a = 1;</code></pre>\n<p>after</p>',
    docx: ['{code:const a = 1;}', 'after'],
    plain: 'const a = 1;\n\nafter',
  },
  'a fence of four backticks holding three': {
    markdown: '````md\n```\ninner\n```\n````\n\nafter',
    html: '<pre data-lang="md"><code>```\ninner\n```</code></pre>\n<p>after</p>',
    docx: ['{code:```}', '{code:inner}', '{code:```}', 'after'],
    plain: '```\ninner\n```\n\nafter',
  },
  'emphasis nested in emphasis': {
    markdown: '*foo **bar** baz* and **a *b* c**',
    html: '<p><em>foo <strong>bar</strong> baz</em> and <strong>a <em>b</em> c</strong></p>',
    docx: ['{i:foo }{b,i:bar}{i: baz} and {b:a }{b,i:b}{b: c}'],
    plain: 'foo bar baz and a b c',
  },
  'underscores inside words and addresses stay text': {
    markdown: 'snake_case_name at x.org/?web_component=true&a_b=1 but _this_',
    html: '<p>snake_case_name at x.org/?web_component=true&amp;a_b=1 but <em>this</em></p>',
    docx: ['snake_case_name at x.org/?web_component=true&amp;a_b=1 but {i:this}'],
    plain: 'snake_case_name at x.org/?web_component=true&a_b=1 but this',
  },
  'backslash escapes': {
    markdown: '\\*not italic\\* \\_nor this\\_ \\[no link\\](x) a\\\\b',
    html: '<p>*not italic* _nor this_ [no link](x) a\\b</p>',
    docx: ['*not italic* _nor this_ [no link](x) a\\b'],
    plain: '*not italic* _nor this_ [no link](x) a\\b',
  },
  'character references': {
    markdown: 'a&nbsp;b &amp; &copy; &#x41;&#66; &lt;tag&gt; &unknown;',
    html: '<p>a\u00a0b &amp; © AB &lt;tag&gt; &amp;unknown;</p>',
    docx: ['a\u00a0b &amp; © AB &lt;tag&gt; &amp;unknown;'],
    plain: 'a\u00a0b & © AB <tag> &unknown;',
  },
  'raw HTML stays text': {
    markdown: '<script>alert(1)</script> <img src=x onerror=y>',
    html: '<p>&lt;script&gt;alert(1)&lt;/script&gt; &lt;img src=x onerror=y&gt;</p>',
    docx: ['&lt;script&gt;alert(1)&lt;/script&gt; &lt;img src=x onerror=y&gt;'],
    plain: '<script>alert(1)</script> <img src=x onerror=y>',
  },
  'a nested list, numbered inside bullets': {
    markdown: '- a\n  1. one\n  2. two\n- b\n    - deep',
    html: '<ul><li>a<ol><li>one</li><li>two</li></ol></li><li>b<ul><li>deep</li></ul></li></ul>',
    docx: ['#1.0 a', '#2.1 one', '#2.1 two', '#1.0 b', '#1.1 deep'],
    plain: '• a\n  1. one\n  2. two\n• b\n  • deep',
  },
  'a list goes on across blank lines and indented lines': {
    markdown: '1. a\n\n2. b\n   more of b\n\n3. c',
    html: '<ol><li>a</li><li>b\nmore of b</li><li>c</li></ol>',
    docx: ['#2.0 a', '#2.0 b\nmore of b', '#2.0 c'],
    plain: '1. a\n2. b\nmore of b\n3. c',
  },
  'a list starting at its own number, and separate lists each from theirs': {
    markdown: '3. c\n4. d\n\ntext\n\n1. again',
    html: '<ol start="3"><li>c</li><li>d</li></ol>\n<p>text</p>\n<ol><li>again</li></ol>',
    docx: ['#2.0 c', '#2.0 d', 'text', '#3.0 again'],
    plain: '3. c\n4. d\n\ntext\n\n1. again',
  },
  'a table without edge pipes, an escaped pipe and right alignment': {
    markdown: 'name | n\n:--|--:\nx \\| y | 2',
    html: '<table><thead><tr><th>name</th><th style="text-align: right">n</th></tr></thead><tbody><tr><td>x | y</td><td style="text-align: right">2</td></tr></tbody></table>',
    docx: ['{b:name}', '>{b:n}', 'x | y', '>2'],
    plain: 'name   n\nx | y  2',
  },
  'an embed with a size inside a table cell': {
    markdown: '| pic |\n|:-:|\n| ![[pic.jpg\\|100]] |',
    html: '<table><thead><tr><th style="text-align: center">pic</th></tr></thead><tbody><tr><td style="text-align: center"><img src="pic.jpg" alt="pic.jpg"></td></tr></tbody></table>',
    docx: ['>{b:pic}', '>{i:pic.jpg}'],
    plain: 'pic\npic.jpg',
  },
  'a link whose address holds parentheses, and an autolink': {
    markdown: '[Foo](https://en.wikipedia.org/wiki/Foo_(bar)) and <https://x.org/a>',
    html: '<p><a href="https://en.wikipedia.org/wiki/Foo_(bar)">Foo</a> and <a href="https://x.org/a">https://x.org/a</a></p>',
    docx: ['{link:Foo} and {link:https://x.org/a}'],
    plain: 'Foo — https://en.wikipedia.org/wiki/Foo_(bar) and https://x.org/a',
  },
  'an image embed and a note embed': {
    markdown: '![[Images/x.png]] ![[photo.jpg|Отпуск]] ![[Other note]]',
    html: '<p><img src="Images/x.png" alt="Images/x.png"> <img src="photo.jpg" alt="Отпуск"> <a class="wiki" href="Other note.html">Other note</a></p>',
    docx: ['{i:Images/x.png} {i:Отпуск} {link:Other note}'],
    plain: 'Images/x.png Отпуск Other note',
  },
};

describe('the exported note reads like the note', () => {
  it.each(Object.entries(cases))('%s', (_name, { markdown, html: fragment, docx: paragraphs, plain: text }) => {
    expect(html(markdown)).toBe(fragment);
    expect(docx(markdown)).toEqual(paragraphs);
    expect(plain(markdown)).toBe(text);
  });

  it('puts a title that does not come from a heading at the top of the page and the document', () => {
    const page = renderHtmlPage({ title: 'Из имени файла', body: 'текст', updatedAt: 0 }, { meta: false, locale: 'en' });
    expect(page).toContain('<main>\n\n<h1>Из имени файла</h1>\n<p>текст</p>\n</main>');
    expect(page.split('\n')[1]).toBe('<html lang="en">');
    expect(docx('текст', 'Из имени файла')).toEqual(['(Heading1) Из имени файла', 'текст']);
    // A note headed by its title keeps that heading alone.
    expect(docx('# Заголовок\n\nтекст', 'Заголовок')).toEqual(['(Heading1) Заголовок', 'текст']);
    const headed = renderHtmlPage({ title: 'Заголовок', body: '---\nid: x\n---\n# Заголовок', updatedAt: 0 }, { meta: false });
    expect(headed.match(/<h1>/g)).toHaveLength(1);
  });

  it('wraps code and drops the tinted page when printed', () => {
    const style = /<style>([\s\S]*)<\/style>/.exec(renderHtmlPage({ title: '', body: '', updatedAt: 0 }))![1];
    const print = /@media print \{(.*)\}$/m.exec(style)![1];
    expect(print).toContain('html, body { background: #fff; }');
    expect(print).toContain('pre { white-space: pre-wrap; overflow-wrap: anywhere; overflow-x: visible; }');
  });
});
