import { describe, expect, it } from 'vitest';
import { nodesOf, ownNodes } from './parse-helpers';

// Each case: the text of one paragraph (or block) and every own node it must hold, as "Name text".
const cases: Array<[string, string, string[]]> = [
  // Highlight.
  ['pair inside a word', 'a==b==c', ['PHighlight ==b==', 'PHighlightMark ==', 'PHighlightMark ==']],
  ['spaces around both pairs', 'a == b == c', []],
  ['runs of three', '===x===', ['PHighlight ==x===', 'PHighlightMark ==', 'PHighlightMark ==']],
  ['emphasis left open inside', '==a *b== c*', ['PHighlight ==a *b==', 'PHighlightMark ==', 'PHighlightMark ==']],
  ['escaped opener', '\\==x==', []],
  ['punctuation inside the pair', '==(x)==', ['PHighlight ==(x)==', 'PHighlightMark ==', 'PHighlightMark ==']],
  ['unpaired', '==x', []],
  // Wiki links.
  ['target and alias', '[[Note|Shown]]', ['PWikiLink [[Note|Shown]]', 'PWikiMark [[', 'PWikiTarget Note', 'PWikiMark |', 'PWikiAlias Shown', 'PWikiMark ]]']],
  ['later pipes in the alias', '[[a|b|c]]', ['PWikiLink [[a|b|c]]', 'PWikiMark [[', 'PWikiTarget a', 'PWikiMark |', 'PWikiAlias b|c', 'PWikiMark ]]']],
  ['empty alias', '[[a|]]', ['PWikiLink [[a|]]', 'PWikiMark [[', 'PWikiTarget a', 'PWikiMark |', 'PWikiMark ]]']],
  ['empty target', '[[|b]]', ['PWikiLink [[|b]]', 'PWikiMark [[', 'PWikiMark |', 'PWikiAlias b', 'PWikiMark ]]']],
  ['empty link', '[[]]', ['PWikiLink [[]]', 'PWikiMark [[', 'PWikiMark ]]']],
  ['inner link wins', '[[a [[b]]', ['PWikiLink [[b]]', 'PWikiMark [[', 'PWikiTarget b', 'PWikiMark ]]']],
  ['never closed', '[[a', []],
  ['extra bracket', '[[a]]]', ['PWikiLink [[a]]', 'PWikiMark [[', 'PWikiTarget a', 'PWikiMark ]]']],
  ['over a line break', '[[a\nb]]', ['PWikiLink [[a\nb]]', 'PWikiMark [[', 'PWikiTarget a\nb', 'PWikiMark ]]']],
  ['inside a code span', '`[[a]]`', []],
  // Footnote references.
  ['label', '[^1]', ['PFootnoteRef [^1]', 'PFootnoteMark [^', 'PFootnoteMark ]']],
  ['label with a blank', '[^a b]', ['PFootnoteRef [^a b]', 'PFootnoteMark [^', 'PFootnoteMark ]']],
  ['empty label', '[^]', []],
  ['bracket inside', '[^a[b]', []],
  ['caret and line break in the label', '[^a^\nb]', ['PFootnoteRef [^a^\nb]', 'PFootnoteMark [^', 'PFootnoteMark ]']],
  // Tags.
  ['plain', '#tag', ['PTag #tag', 'PTagMark #']],
  ['in parentheses', '(#tag)', ['PTag #tag', 'PTagMark #']],
  ['in guillemets, Cyrillic', '«#тег»', ['PTag #тег', 'PTagMark #']],
  ['after an em dash', '—#x', ['PTag #x', 'PTagMark #']],
  ['as link text', '[#tag](u)', ['PTag #tag', 'PTagMark #']],
  ['after a letter', 'a#b', []],
  ['language name', 'C#', []],
  ['double hash', '##tag', []],
  ['digits first', '#2024', []],
  ['dash first', '#-x', []],
  ['trailing slash taken back', '#a/b/', ['PTag #a/b', 'PTagMark #']],
  ['trailing dashes taken back', '#a--', ['PTag #a', 'PTagMark #']],
  ['underscore alone', '#_', ['PTag #_', 'PTagMark #']],
  ['digits after the first letter', 'x #a1_b-c', ['PTag #a1_b-c', 'PTagMark #']],
  ['escaped hash', '\\#x', []],
  ['in a bare address', 'https://example.com/#top', []],
  ['in a link destination', '[a](u#frag)', []],
  // Math.
  ['inline', '$x$', ['PMath $x$', 'PMathMark $', 'PMathMark $']],
  ['display', '$$x$$', ['PMath $$x$$', 'PMathMark $$', 'PMathMark $$']],
  ['blank after the opener', '$ x$', []],
  ['blank before the closer', '$x $', []],
  ['only a blank', '$ $', []],
  ['display with a blank', '$$ x$$', []],
  ['prices', '$5 and $10', []],
  ['two in a row', '$a$$b$', ['PMath $a$', 'PMathMark $', 'PMathMark $', 'PMath $b$', 'PMathMark $', 'PMathMark $']],
  ['display never closed', '$$a$', ['PMath $a$', 'PMathMark $', 'PMathMark $']],
  ['escaped dollar still closes', '$a\\$b$', ['PMath $a\\$', 'PMathMark $', 'PMathMark $']],
  ['escaped opener', '\\$x$', []],
  ['inside a code span', '`$x$`', []],
  ['emphasis inside is tex', '$a*b*c$', ['PMath $a*b*c$', 'PMathMark $', 'PMathMark $']],
  ['single dollar inside display', '$$a$b$$', ['PMath $$a$b$$', 'PMathMark $$', 'PMathMark $$']],
  ['display over lines with a blank opener', '$$\nx\n$$', []],
  ['over a line break', '$a\nb$', ['PMath $a\nb$', 'PMathMark $', 'PMathMark $']],
];

describe('own inline syntax', () => {
  it.each(cases)('%s: %j', (_name, text, expected) => {
    expect(ownNodes(text)).toEqual(expected);
  });
});

describe('where own constructs meet the standard ones', () => {
  it.each<[string, string, (name: string) => boolean, string[]]>([
    ['a wiki link followed by a destination is no link', '[[x]](url)', (n) => n === 'Link' || n === 'PWikiLink', ['PWikiLink [[x]]']],
    ['a footnote followed by a destination is no link', '[^1](url)', (n) => n === 'Link' || n === 'PFootnoteRef', ['PFootnoteRef [^1]']],
    ['a tag inside link text', '[#tag](u)', (n) => n === 'Link' || n === 'PTag', ['Link [#tag](u)', 'PTag #tag']],
    ['emphasis marks inside math stay tex', '*$a*$*', (n) => n === 'Emphasis' || n === 'PMath', ['Emphasis *$a*$*', 'PMath $a*$']],
    ['the later asterisk after a highlight stays text', '==a *b== c*', (n) => n === 'Emphasis', []],
    ['a highlight holds emphasis', '==a *b* c==', (n) => n === 'PHighlight' || n === 'Emphasis', ['PHighlight ==a *b* c==', 'Emphasis *b*']],
    ['a heading line is a heading', '# Title', (n) => n.startsWith('ATX') || n === 'PTag', ['ATXHeading1 # Title']],
    ['a hash without a blank starts a tag', '#Title', (n) => n.startsWith('ATX') || n === 'PTag', ['PTag #Title']],
    ['tags inside headings', '## Plan #work', (n) => n.startsWith('ATX') || n === 'PTag', ['ATXHeading2 ## Plan #work', 'PTag #work']],
    ['math in a table cell', '| a | $x$ |\n|---|---|\n| 1 | 2 |', (n) => n === 'PMath' || n === 'TableCell', ['TableCell a', 'TableCell $x$', 'PMath $x$', 'TableCell 1', 'TableCell 2']],
    ['a tag in a task item', '- [ ] buy #home', (n) => n === 'Task' || n === 'PTag', ['Task [ ] buy #home', 'PTag #home']],
    ['highlight inside a strikethrough', '~~a ==b== c~~', (n) => n === 'Strikethrough' || n === 'PHighlight', ['Strikethrough ~~a ==b== c~~', 'PHighlight ==b==']],
    ['sub- and superscript and emoji', 'H~2~O x^2^ :smile:', (n) => ['Subscript', 'Superscript', 'Emoji'].includes(n), ['Subscript ~2~', 'Superscript ^2^', 'Emoji :smile:']],
    ['an angle autolink wins over a tag', '<http://a.b/#x>', (n) => n === 'Autolink' || n === 'PTag', ['Autolink <http://a.b/#x>']],
    ['a bare address', 'see www.example.com now', (n) => n === 'URL', ['URL www.example.com']],
  ])('%s', (_name, text, names, expected) => {
    expect(nodesOf(text, names)).toEqual(expected);
  });
});

// The base dialect stays CommonMark: a handful of block and inline cases, by node names.
describe('base dialect', () => {
  const blocks = (text: string) => nodesOf(text, (n) => n !== 'Document' && n !== 'Paragraph' && !/Mark$|^P[A-Z]/.test(n));
  it.each<[string, string, string[]]>([
    ['setext heading', 'Title\n===', ['SetextHeading1 Title\n===']],
    ['blank line ends a quote', '> a\n\nb', ['Blockquote > a']],
    ['lazy quote continuation', '> a\nb', ['Blockquote > a\nb']],
    ['ordered list start', '3. a\n4. b', ['OrderedList 3. a\n4. b', 'ListItem 3. a', 'ListItem 4. b']],
    ['fenced code', '```js\nx\n```', ['FencedCode ```js\nx\n```', 'CodeInfo js', 'CodeText x']],
    ['indented code', '    x = 1', ['CodeBlock x = 1', 'CodeText x = 1']],
    ['strong over emphasis', '***a***', ['Emphasis ***a***', 'StrongEmphasis **a**']],
    ['intraword underscore', 'snake_case_name', []],
    ['link with title', '[a](/u "t")', ['Link [a](/u "t")', 'URL /u', 'LinkTitle "t"']],
    ['entity and escape', '&amp; \\*', ['Entity &amp;', 'Escape \\*']],
    ['hard break', 'a  \nb', ['HardBreak   \n']],
    ['thematic break', '***', ['HorizontalRule ***']],
  ])('%s', (_name, text, expected) => {
    expect(blocks(text)).toEqual(expected);
  });
});
