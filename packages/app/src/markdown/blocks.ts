/** Block Markdown: fences, headings, breaks, footnotes, quotes, tables, lists and paragraphs. */
import { isWhitespaceCode } from '../model';
import { parseInlineMarkdown } from './inline';
import { splitTableRow, tableAlign } from './table-rows';
import type { MarkdownAlign, MarkdownBlock, MarkdownInline, MarkdownListItem } from './types';

/** Indentation, a run of three or more backticks or tildes, and the info text. */
const FENCE = /^([ \t]*)(`{3,}|~{3,})[ \t]*(.*)$/;
const HEADING = /^ {0,3}(#{1,6})\s+(.*)$/;
const THEMATIC_BREAK = /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/;
const FOOTNOTE_DEF = /^\[\^([^\]]+)\]:\s*(.*)$/;
const QUOTE_LINE = /^\s*>/;
const QUOTE_MARKER = /^\s*> ?/;
const LIST_ITEM = /^(\s*)([-*+]|\d{1,9}[.)])\s+(.*)$/;
const TASK = /^\[([ xX])\]\s+(\S.*)$/s;
/** Quotes nested deeper than this keep their remaining markers as text. */
const MAX_QUOTE_DEPTH = 16;

function isBlank(line: string): boolean {
  for (let i = 0; i < line.length; i++) if (!isWhitespaceCode(line.charCodeAt(i))) return false;
  return true;
}

/** Optional whitespace, "|", anything, "|", optional whitespace. */
function isRowLine(line: string): boolean {
  const trimmed = line.trim();
  return trimmed.length >= 2 && trimmed[0] === '|' && trimmed[trimmed.length - 1] === '|';
}

/** A fence opening: the marker, its length, the indentation and the language (the info text's first word). */
function fenceOf(line: string): { char: string; length: number; indent: number; lang: string } | null {
  const match = FENCE.exec(line);
  if (match === null) return null;
  const marker = match[2];
  const info = match[3].trim();
  // A backtick fence's info text holds no backtick (that line is inline code).
  if (marker[0] === '`' && info.includes('`')) return null;
  const space = info.search(/\s/);
  return { char: marker[0], length: marker.length, indent: match[1].length, lang: space < 0 ? info : info.slice(0, space) };
}

/** A line closing a fence: at least as many of the same marker, then nothing but whitespace. */
function closesFence(line: string, fence: { char: string; length: number }): boolean {
  const trimmed = line.trim();
  if (trimmed.length < fence.length) return false;
  for (let i = 0; i < trimmed.length; i++) if (trimmed[i] !== fence.char) return false;
  return true;
}

/** A content line of a fence opened with some indentation loses up to that much of its own. */
function unindent(line: string, indent: number): string {
  let i = 0;
  while (i < indent && i < line.length && (line[i] === ' ' || line[i] === '\t')) i++;
  return i === 0 ? line : line.slice(i);
}

/** The header line and separator row of a table starting at lines[i], with the column alignment. */
function tableStart(lines: readonly string[], i: number): { header: string[]; align: MarkdownAlign[] } | null {
  const line = lines[i];
  const separator = lines[i + 1];
  if (separator === undefined || !line.includes('|') || !separator.includes('-')) return null;
  const header = splitTableRow(line);
  const cells = splitTableRow(separator);
  if (header === null || cells === null || cells.length !== header.length) return null;
  if (!separator.includes('|') && !(isRowLine(line) && header.length === 1)) return null;
  const align = tableAlign(cells);
  return align === null ? null : { header, align };
}

function listItemOf(match: RegExpExecArray, text: string): MarkdownListItem {
  const task = TASK.exec(text);
  const item: MarkdownListItem = {
    inline: parseInlineMarkdown(task ? task[2] : text),
    checked: task ? task[1] !== ' ' : null,
    level: Math.floor(match[1].length / 2),
  };
  if (isOrderedMarker(match[2])) item.number = Number.parseInt(match[2], 10);
  return item;
}

function isOrderedMarker(marker: string): boolean {
  const c = marker.charCodeAt(0);
  return c >= 0x30 && c <= 0x39;
}

/** Whether lines[i] starts a block that ends a paragraph. */
function startsBlock(lines: readonly string[], i: number): boolean {
  const line = lines[i];
  if (line.includes('|') && (isRowLine(line) || tableStart(lines, i) !== null)) return true;
  // Only a few first characters can start a block: most lines are told apart by that alone.
  let at = 0;
  while (at < line.length && (line.charCodeAt(at) === 0x20 || line.charCodeAt(at) === 0x09)) at++;
  const c = line.charCodeAt(at);
  switch (c) {
    case 0x23: // #
      return HEADING.test(line);
    case 0x60: // `
    case 0x7e: // ~
      return fenceOf(line) !== null;
    case 0x3e: // >
      return true;
    case 0x2d: // -
    case 0x2a: // *
    case 0x2b: // +
    case 0x5f: // _
      return LIST_ITEM.test(line) || THEMATIC_BREAK.test(line);
    default:
      return c >= 0x30 && c <= 0x39 ? LIST_ITEM.test(line) : QUOTE_LINE.test(line);
  }
}

/**
 * A list from lines[i]: items of the first item's kind at its indentation, with deeper items of any
 * kind between them; blank lines between items keep the list going. An indented line that is no item
 * and starts no other block continues the item before it.
 */
function readList(lines: readonly string[], i: number, first: RegExpExecArray): { block: MarkdownBlock; end: number } {
  const ordered = isOrderedMarker(first[2]);
  const baseIndent = first[1].length;
  const texts: { match: RegExpExecArray; text: string }[] = [{ match: first, text: first[3].trimEnd() }];
  let j = i + 1;
  let blankBefore = false;
  while (j < lines.length) {
    const line = lines[j];
    if (isBlank(line)) {
      blankBefore = true;
      j++;
      continue;
    }
    const next = LIST_ITEM.exec(line);
    if (next !== null && !THEMATIC_BREAK.test(line)) {
      if (next[1].length <= baseIndent && isOrderedMarker(next[2]) !== ordered) break;
      texts.push({ match: next, text: next[3].trimEnd() });
      blankBefore = false;
      j++;
      continue;
    }
    const indent = line.length - line.trimStart().length;
    if (indent <= baseIndent || startsBlock(lines, j)) break;
    const last = texts[texts.length - 1];
    // A paragraph of its own inside the item reads as a line break in it.
    last.text += (blankBefore ? '\\\n' : '\n') + line.trim();
    blankBefore = false;
    j++;
  }
  // Blank lines after the last item belong to nobody.
  let end = j;
  while (end > i && isBlank(lines[end - 1])) end--;
  return { block: { type: 'list', ordered, items: texts.map(({ match, text }) => listItemOf(match, text)) }, end };
}

function parseBlocks(lines: string[], depth: number): MarkdownBlock[] {
  const blocks: MarkdownBlock[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    if (isBlank(line)) {
      i++;
      continue;
    }

    const fence = fenceOf(line);
    if (fence !== null) {
      let j = i + 1;
      while (j < lines.length && !closesFence(lines[j], fence)) j++;
      const text = lines.slice(i + 1, j).map((inner) => unindent(inner, fence.indent)).join('\n');
      blocks.push({ type: 'code', lang: fence.lang, text });
      i = j + 1;
      continue;
    }

    const heading = HEADING.exec(line);
    if (heading !== null) {
      blocks.push({ type: 'heading', level: heading[1].length, inline: parseInlineMarkdown(heading[2].trim()) });
      i++;
      continue;
    }

    if (THEMATIC_BREAK.test(line)) {
      blocks.push({ type: 'hr' });
      i++;
      continue;
    }

    const footnote = FOOTNOTE_DEF.exec(line);
    if (footnote !== null) {
      blocks.push({ type: 'footnoteDef', label: footnote[1], inline: parseInlineMarkdown(footnote[2]) });
      i++;
      continue;
    }

    if (QUOTE_LINE.test(line)) {
      let j = i;
      const inner: string[] = [];
      while (j < lines.length && QUOTE_LINE.test(lines[j])) {
        inner.push(lines[j].replace(QUOTE_MARKER, ''));
        j++;
      }
      if (depth < MAX_QUOTE_DEPTH) blocks.push({ type: 'quote', blocks: parseBlocks(inner, depth + 1) });
      else blocks.push({ type: 'paragraph', inline: parseInlineMarkdown(inner.join('\n')) });
      i = j;
      continue;
    }

    const table = line.includes('|') ? tableStart(lines, i) : null;
    if (table !== null) {
      const cells = (row: string[]): MarkdownInline[][] => row.map((cell) => parseInlineMarkdown(cell));
      const rows: MarkdownInline[][][] = [];
      let j = i + 2;
      for (; j < lines.length; j++) {
        const row = lines[j];
        if (isBlank(row) || !row.includes('|') || (!isRowLine(row) && startsBlock(lines, j))) break;
        rows.push(cells(splitTableRow(row) ?? []));
      }
      blocks.push({ type: 'table', header: cells(table.header), rows, align: table.align });
      i = j;
      continue;
    }

    const item = LIST_ITEM.exec(line);
    if (item !== null) {
      const list = readList(lines, i, item);
      blocks.push(list.block);
      i = list.end;
      continue;
    }

    // A paragraph runs up to a blank line or a line that starts a block; a
    // line that only looks like a block start stands alone.
    let j = i + 1;
    if (!startsBlock(lines, i)) {
      while (j < lines.length && !isBlank(lines[j]) && !startsBlock(lines, j)) j++;
    }
    blocks.push({ type: 'paragraph', inline: parseInlineMarkdown(lines.slice(i, j).join('\n')) });
    i = j;
  }
  return blocks;
}

export function parseBlockMarkdown(text: string): MarkdownBlock[] {
  return parseBlocks(text.split('\n'), 0);
}
