/** Block Markdown: fences, headings, breaks, footnotes, quotes, tables, lists and paragraphs. */
import { isWhitespaceCode } from '../model';
import { parseInlineMarkdown } from './inline';
import type { MarkdownBlock, MarkdownInline, MarkdownListItem } from './types';

const FENCE = /^\s*(```|~~~)\s*([A-Za-z0-9_+-]*)\s*$/;
const FENCE_START = /^\s*(?:```|~~~)/;
const HEADING = /^ {0,3}(#{1,6})\s+(.*)$/;
const THEMATIC_BREAK = /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/;
const FOOTNOTE_DEF = /^\[\^([^\]]+)\]:\s*(.*)$/;
const QUOTE_LINE = /^\s*>/;
const QUOTE_MARKER = /^\s*> ?/;
const LIST_ITEM = /^(\s*)([-*+]|\d+[.)])\s+(.*)$/;
const TASK = /^\[([ xX])\]\s+(\S.*)$/;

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

/** A row line made only of whitespace, ":", "|" and "-". */
function isSeparatorRow(line: string): boolean {
  if (!isRowLine(line)) return false;
  const trimmed = line.trim();
  for (let i = 1; i < trimmed.length - 1; i++) {
    const c = trimmed.charCodeAt(i);
    if (c !== 0x7c && c !== 0x3a && c !== 0x2d && !isWhitespaceCode(c)) return false;
  }
  return true;
}

function rowCells(line: string): MarkdownInline[][] {
  let trimmed = line.trim();
  if (trimmed.startsWith('|')) trimmed = trimmed.slice(1);
  if (trimmed.endsWith('|')) trimmed = trimmed.slice(0, -1);
  return trimmed.split('|').map((cell) => parseInlineMarkdown(cell.trim()));
}

function listItemOf(match: RegExpExecArray): MarkdownListItem {
  const text = match[3].trimEnd();
  const task = TASK.exec(text);
  return {
    inline: parseInlineMarkdown(task ? task[2] : text),
    checked: task ? task[1] !== ' ' : null,
    level: Math.floor(match[1].length / 2),
  };
}

function isOrderedMarker(marker: string): boolean {
  const c = marker.charCodeAt(0);
  return c >= 0x30 && c <= 0x39;
}

/** Whether a line starts a block that ends a paragraph. */
function startsBlock(line: string): boolean {
  return (
    HEADING.test(line) ||
    FENCE_START.test(line) ||
    QUOTE_LINE.test(line) ||
    LIST_ITEM.test(line) ||
    THEMATIC_BREAK.test(line) ||
    isRowLine(line)
  );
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

    const fence = FENCE.exec(line);
    if (fence !== null) {
      const marker = fence[1];
      let j = i + 1;
      while (j < lines.length && !lines[j].trim().startsWith(marker)) j++;
      blocks.push({ type: 'code', lang: fence[2], text: lines.slice(i + 1, j).join('\n') });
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

    if (isRowLine(line) && i + 1 < lines.length && isSeparatorRow(lines[i + 1])) {
      const header = rowCells(line);
      const rows: MarkdownInline[][][] = [];
      let j = i + 2;
      while (j < lines.length && isRowLine(lines[j])) rows.push(rowCells(lines[j++]));
      blocks.push({ type: 'table', header, rows });
      i = j;
      continue;
    }

    const item = LIST_ITEM.exec(line);
    if (item !== null) {
      const ordered = isOrderedMarker(item[2]);
      const items = [listItemOf(item)];
      let j = i + 1;
      for (; j < lines.length; j++) {
        const next = LIST_ITEM.exec(lines[j]);
        if (next === null || isOrderedMarker(next[2]) !== ordered) break;
        items.push(listItemOf(next));
      }
      blocks.push({ type: 'list', ordered, items });
      i = j;
      continue;
    }

    // A paragraph runs up to a blank line or a line that starts a block; a
    // line that only looks like a block start stands alone.
    let j = i + 1;
    if (!startsBlock(line)) {
      while (j < lines.length && !isBlank(lines[j]) && !startsBlock(lines[j])) j++;
    }
    blocks.push({ type: 'paragraph', inline: parseInlineMarkdown(lines.slice(i, j).join('\n')) });
    i = j;
  }
  return blocks;
}

export function parseBlockMarkdown(text: string): MarkdownBlock[] {
  return parseBlocks(text.split('\n'), 0);
}
