import { describe, expect, it } from 'vitest';
import { htmlToMarkdown } from '../../src/paste';

describe('htmlToMarkdown', () => {
  it.each([
    ['blank input', ' \n\t ', ''],
    ['a heading then a paragraph', '<h2>Title</h2>\n\n<p>Body text</p>', '## Title\n\nBody text'],
    ['marks hug the word', 'a<b> bold </b>b <em>it</em> <s>gone</s> <mark>hi</mark>', 'a**bold**b *it* ~~gone~~ ==hi=='],
    ['empty marks vanish', '<p>x <strong> </strong><em></em>y</p>', 'x y'],
    ['text escapes, code keeps', '<p>2 * [3] `x` a_b #c</p><p><code>*a* [b]</code></p>', '2 \\* \\[3\\] \\`x\\` a_b #c\n\n`*a* [b]`'],
    [
      'a code block keeps its language and text',
      '<pre><code class="hljs language-ts">const a = [1];\n  b *= 2;\n\n</code></pre>',
      '```ts\nconst a = [1];\n  b *= 2;\n```',
    ],
    ['a quote of two paragraphs', '<blockquote><p>one</p><p>two</p></blockquote>', '> one\n>\n>\n>\n> two'],
    ['a line break', '<p>a<br>b</p>', 'a\nb'],
    ['a rule', '<p>a</p><hr><p>b</p>', 'a\n\n---\n\nb'],
    ['a link, an autolink, a bare anchor', '<a href="https://x.org/a b">site</a> <a href="mailto:m@x.org"></a> <a>plain</a>', '[site](https://x.org/a b) <mailto:m@x.org> plain'],
    ['addresses kept as written', '<a href="javascript:alert(1)">go</a> <img src="data:image/png;base64,AA" alt="p">', '[go](javascript:alert(1)) ![p](data:image/png;base64,AA)'],
    ['an image without src disappears', '<p>a<img alt="x">b</p>', 'ab'],
    ['scripts and styles disappear', '<style>p{}</style><p>a</p><script>alert("x")</script>', 'a'],
    ['unknown elements give their text', '<p><span style="color:red">red</span> <u>u</u> <font>f</font></p>', 'red u f'],
    ['an ordered list counts from 1', '<ol start="5"><li>a</li><li>b</li></ol>', '1. a\n2. b'],
  ])('%s', (_name, html, markdown) => {
    expect(htmlToMarkdown(html)).toBe(markdown);
  });

  it('keeps task boxes and indents nested lists two spaces a level', () => {
    const html = `
      <ul class="contains-task-list">
        <li><input type="checkbox" checked disabled> done</li>
        <li><input type="checkbox"> open
          <ul>
            <li>child <b>bold</b>
              <ol><li>deep</li></ol>
            </li>
          </ul>
        </li>
      </ul>`;
    expect(htmlToMarkdown(html)).toBe('- [x] done\n- [ ] open\n  - child **bold**\n    1. deep');
  });

  it('turns a table into a pipe table with its first row as header', () => {
    const html = `
      <table><tbody>
        <tr><td>Name</td><td>Value</td></tr>
        <tr><td>a|b</td><td>one<br>two</td></tr>
        <tr><td>short</td></tr>
        <tr></tr>
      </tbody></table><p>after</p>`;
    expect(htmlToMarkdown(html)).toBe('| Name | Value |\n| --- | --- |\n| a\\|b | one two |\n| short |  |\n\nafter');
  });

  it('reads a word processor clipboard with its wrapping and comments', () => {
    const html =
      '<html><head><meta charset="utf-8"><style>.x{}</style></head><body><!--StartFragment-->' +
      '<h1 style="x">План</h1><div><p class="MsoNormal"><b><span>Важно:</span></b><span> купить </span><i>хлеб</i></p></div>' +
      '<!--EndFragment--></body></html>';
    expect(htmlToMarkdown(html)).toBe('# План\n\n**Важно:** купить *хлеб*');
  });
});
