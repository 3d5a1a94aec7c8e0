/**
 * Evernote's note markup (ENML, an XHTML dialect) as Markdown: a fixed sequence of replacements,
 * each over the whole content before the next starts.
 */
import { markdownLinkTarget } from '../model';
import { HeldBlocks, attributeOf, convertLists, holdCodeBlocks, holdEncrypted, readDataAddress, type EnmlHooks } from './enml-blocks';
import { elementsOf, mayHoldTags, replaceElements, replaceSpans, replaceTags, scanTags, stripTags } from './tags';
import { decodeXmlEntities } from './xml-text';

const set = (...names: string[]): ReadonlySet<string> => new Set(names);

// The names each step looks for, made once: a step runs for every note of an import.
const EN_NOTE = set('en-note');
const TR = set('tr');
const CELLS = set('th', 'td');
const A = set('a');
const TABLE = set('table');
const EN_TODO = set('en-todo');
const BR = set('br');
const HR = set('hr');
const HEADINGS = set('h1', 'h2', 'h3', 'h4', 'h5', 'h6');
const IMG = set('img');
const LIST_ENDS = set('ul', 'ol');
const BLOCKS = set('p', 'div');

/**
 * A fragment's text: tags removed, entities decoded, trimmed. The decoded text is escaped again,
 * so that the final decoding of the whole note leaves it exactly as decoded here (an "&amp;lt;"
 * stays "&lt;") and no later step takes a decoded "<b>" for a tag.
 */
function clean(fragment: string): string {
  return decodeXmlEntities(stripTags(fragment)).trim().replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

const attribute = attributeOf;

/** XML declarations and DOCTYPE declarations, as written (letter case matters). */
function withoutDeclarations(text: string): string {
  const spans: { start: number; end: number; replacement: string }[] = [];
  for (const [open, close] of [['<?xml', '?>'], ['<!DOCTYPE', '>']] as const) {
    let from = 0;
    for (;;) {
      const start = text.indexOf(open, from);
      if (start < 0) break;
      const end = text.indexOf(close, start + open.length);
      if (end < 0) break;
      spans.push({ start, end: end + close.length, replacement: '' });
      from = end + close.length;
    }
  }
  spans.sort((a, b) => a.start - b.start);
  // A declaration inside another one's span is already gone with it.
  const kept = spans.filter((span, i) => i === 0 || span.start >= spans[i - 1].end);
  return replaceSpans(text, kept);
}

function withoutEnNoteTags(text: string): string {
  if (!text.includes('en-note')) return text;
  return replaceSpans(
    text,
    scanTags(text, EN_NOTE)
      .filter((tag) => /^<\/?en-note[\s/>]/.test(tag.text))
      .map((tag) => ({ start: tag.start, end: tag.end, replacement: '' })),
  );
}

/** A table element as a pipe table between blank lines; the first row is the header. */
export function htmlTableToMarkdown(table: string): string {
  const rows = elementsOf(table, TR).map((row) => elementsOf(row.content, CELLS).map((cell) => clean(cell.content)));
  if (rows.length === 0) return '';
  const line = (cells: string[]) => `| ${cells.join(' | ')} |`;
  const lines = [line(rows[0]), line(rows[0].map(() => '---')), ...rows.slice(1).map(line)];
  return `\n\n${lines.join('\n')}\n\n`;
}

/** Links with an href in double quotes; others lose their tags later with every remaining tag. */
function links(text: string): string {
  if (!mayHoldTags(text, A)) return text;
  return replaceSpans(
    text,
    elementsOf(text, A).flatMap((element) => {
      const href = attribute(element.open.text, 'href');
      return href === null ? [] : [{ start: element.start, end: element.end, replacement: `[${clean(element.content)}](${href})` }];
    }),
  );
}

const wrap = (names: ReadonlySet<string>, before: string, after: string) => (text: string) =>
  replaceElements(text, names, (element) => `${before}${clean(element.content)}${after}`);

const BOLD = wrap(set('b', 'strong'), '**', '**');
const ITALIC = wrap(set('i', 'em'), '*', '*');
const STRUCK = wrap(set('s', 'strike', 'del'), '~~', '~~');
const CODE = wrap(set('code'), '`', '`');
const ITEM = wrap(set('li'), '\n- ', '');
const QUOTE = wrap(set('blockquote'), '\n> ', '\n');

/** An image's source: a data address becomes an attachment when the caller stores one. */
function imageSource(src: string, hooks: EnmlHooks): string {
  if (hooks.dataImage === undefined || !/^\s*data:/i.test(src)) return src;
  const read = readDataAddress(decodeXmlEntities(src));
  if (read === null) return src;
  const path = hooks.dataImage(read.mime, read.data);
  return path === null ? src : markdownLinkTarget(path);
}

const stepsFor = (held: HeldBlocks, hooks: EnmlHooks): ((text: string) => string)[] => [
  withoutDeclarations,
  withoutEnNoteTags,
  (text) => holdCodeBlocks(text, held),
  (text) => holdEncrypted(text, held, hooks),
  (text) => replaceElements(text, TABLE, (element) => htmlTableToMarkdown(element.open.text + element.content + '</table>')),
  (text) => replaceTags(text, EN_TODO, (tag) => (!tag.closing && tag.name === 'en-todo' && /\schecked\s*=\s*"true"/i.test(tag.text) ? '- [x] ' : null)),
  (text) => replaceTags(text, EN_TODO, (tag) => (!tag.closing && tag.name === 'en-todo' ? '- [ ] ' : null)),
  (text) => replaceTags(text, BR, (tag) => (!tag.closing && tag.name === 'br' ? '\n' : null)),
  (text) => replaceTags(text, HR, (tag) => (!tag.closing && tag.name === 'hr' ? '\n---\n' : null)),
  (text) =>
    replaceElements(text, HEADINGS, (element) => `\n${'#'.repeat(Number(element.name[1]))} ${clean(element.content)}\n`),
  BOLD,
  ITALIC,
  STRUCK,
  CODE,
  links,
  (text) =>
    replaceTags(text, IMG, (tag) => {
      if (tag.closing || tag.name !== 'img') return null;
      const src = attribute(tag.text, 'src');
      return src === null ? null : `![](${imageSource(src, hooks)})`;
    }),
  (text) => convertLists(text, clean),
  ITEM,
  (text) => replaceTags(text, LIST_ENDS, (tag) => (tag.name === 'ul' || tag.name === 'ol' ? '\n' : null)),
  QUOTE,
  (text) => replaceTags(text, BLOCKS, (tag) => (tag.closing && (tag.name === 'p' || tag.name === 'div') ? '\n' : null)),
  (text) => replaceTags(text, BLOCKS, (tag) => (!tag.closing && (tag.name === 'p' || tag.name === 'div') ? '' : null)),
  stripTags,
];

export type { EnmlHooks } from './enml-blocks';

export function enmlToMarkdown(content: string, hooks: EnmlHooks = {}): string {
  const held = new HeldBlocks();
  let text = content;
  for (const step of stepsFor(held, hooks)) text = step(text);
  const markdown = decodeXmlEntities(text)
    // Only from the first blank of a run: a long run of blanks inside a line is not searched again from each blank.
    .replace(/(?<![ \t])[ \t]+$/gm, '')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
  return held.restore(markdown);
}
