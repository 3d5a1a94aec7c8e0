/** Markdown to a message text: "telegram" keeps light markup, "plain" drops it. */
import { isWhitespaceCode, splitFrontmatter } from '../model';
import { parseBlockMarkdown } from './blocks';
import { nestListItems } from './list-nesting';
import type { MarkdownAlign, MarkdownBlock, MarkdownInline } from './types';

export type PlainTextFlavour = 'telegram' | 'plain';

export interface RenderPlainTextOptions {
  flavour?: PlainTextFlavour;
}

const BULLET = '•';
const TASK_DONE = '☑';
const TASK_OPEN = '☐';
const THEMATIC_BREAK = '———';
const QUOTE_PREFIX = '│ ';
const LINK_SEPARATOR = ' — ';
const FENCE = '```';

/** The text, or the url, or both joined with " — ". */
export function linkLabel(text: string, url: string): string {
  const label = text.trim();
  const href = url.trim();
  if (href === '') return label;
  if (label === '' || label === href) return href;
  const bare = href.replace(/^https?:\/\//, '');
  if (label === (bare.endsWith('/') ? bare.slice(0, -1) : bare)) return href;
  return `${label}${LINK_SEPARATOR}${href}`;
}

const LIGHT_TAGS = /<\/?(?:u|sup|sub|small|details|summary|br)\s*\/?>/gi;
const MARK_PAIR = /==([^=]+)==/g;

/** Drops light HTML tags and "==" marks around text without "=". */
export function cleanInlineText(text: string): string {
  let out = text.includes('<') ? text.replace(LIGHT_TAGS, '') : text;
  if (out.includes('==')) out = out.replace(MARK_PAIR, '$1');
  return out;
}

/** Removes a trailing "|" and digits (an image size) with the blanks around them. */
function withoutSizeSuffix(alt: string): string {
  let end = alt.length;
  while (end > 0 && isWhitespaceCode(alt.charCodeAt(end - 1))) end--;
  const digitsEnd = end;
  while (end > 0 && alt.charCodeAt(end - 1) >= 0x30 && alt.charCodeAt(end - 1) <= 0x39) end--;
  if (end === digitsEnd) return alt;
  while (end > 0 && isWhitespaceCode(alt.charCodeAt(end - 1))) end--;
  if (end === 0 || alt[end - 1] !== '|') return alt;
  end--;
  while (end > 0 && isWhitespaceCode(alt.charCodeAt(end - 1))) end--;
  return alt.slice(0, end);
}

function leadingWhitespace(text: string): number {
  let i = 0;
  while (i < text.length && isWhitespaceCode(text.charCodeAt(i))) i++;
  return i;
}

function trailingWhitespaceStart(text: string): number {
  let i = text.length;
  while (i > 0 && isWhitespaceCode(text.charCodeAt(i - 1))) i--;
  return i;
}

function wrapLine(text: string, marker: string): string {
  const start = leadingWhitespace(text);
  if (start === text.length) return text;
  const end = trailingWhitespaceStart(text);
  return `${text.slice(0, start)}${marker}${text.slice(start, end)}${marker}${text.slice(end)}`;
}

/** A cell padded to its column's width on the side its alignment leaves free. */
function pad(cell: string, room: number, align: MarkdownAlign): string {
  if (align === 'right') return ' '.repeat(room) + cell;
  if (align === 'center') return ' '.repeat(room >> 1) + cell + ' '.repeat(room - (room >> 1));
  return cell + ' '.repeat(room);
}

class Renderer {
  constructor(private readonly telegram: boolean) {}

  wrap(text: string, marker: string): string {
    if (!this.telegram) return text;
    if (text.includes('\n')) return text.split('\n').map((line) => wrapLine(line, marker)).join('\n');
    return wrapLine(text, marker);
  }

  inline(nodes: MarkdownInline[]): string {
    let out = '';
    for (const node of nodes) out += this.node(node);
    return out;
  }

  node(node: MarkdownInline): string {
    switch (node.type) {
      case 'text':
        return cleanInlineText(node.text);
      case 'strong':
        return this.wrap(this.inline(node.children), '**');
      case 'em':
        return this.wrap(this.inline(node.children), '__');
      case 'strike':
        return this.wrap(this.inline(node.children), '~~');
      case 'mark':
        return this.inline(node.children);
      case 'code':
        return this.telegram ? `\`${node.text}\`` : node.text;
      case 'link':
        return linkLabel(this.inline(node.children), node.href);
      case 'wiki':
        return node.label ? cleanInlineText(node.label) : node.target;
      case 'image':
        return node.alt === '' ? '' : cleanInlineText(withoutSizeSuffix(node.alt));
      case 'footnote':
        return `[${node.label}]`;
      case 'break':
        return '\n';
    }
  }

  table(header: MarkdownInline[][], rows: MarkdownInline[][][], align: readonly MarkdownAlign[]): string {
    const cells = [header, ...rows].map((row) => row.map((cell) => this.inline(cell).trim()));
    const widths: number[] = [];
    for (const row of cells) {
      row.forEach((cell, column) => {
        widths[column] = Math.max(widths[column] ?? 0, [...cell].length);
      });
    }
    const lines = cells.map((row) =>
      row
        .map((cell, column) => pad(cell, widths[column] - [...cell].length, align[column] ?? null))
        .join('  ')
        .trimEnd(),
    );
    const body = lines.join('\n');
    return this.telegram ? `${FENCE}\n${body}\n${FENCE}` : body;
  }

  block(block: MarkdownBlock): string {
    switch (block.type) {
      case 'heading':
        return this.wrap(this.inline(block.inline).trim(), '**');
      case 'paragraph':
        return this.inline(block.inline);
      case 'code':
        return this.telegram ? `${FENCE}${block.lang}\n${block.text}\n${FENCE}` : block.text;
      case 'quote':
        return block.blocks
          .map((inner) => this.wrap(this.block(inner).trim(), '__'))
          .join('\n')
          .split('\n')
          .map((line) => QUOTE_PREFIX + line)
          .join('\n');
      case 'list': {
        // Each nested list counts its own numbered items, from its first number.
        const { items, runs } = nestListItems(block.ordered, block.items);
        const numbers = runs.map((run) => run.start);
        return items
          .map(({ item, depth, run }) => {
            const indent = '  '.repeat(depth);
            const text = this.inline(item.inline);
            if (item.checked !== null) return `${indent}${item.checked ? TASK_DONE : TASK_OPEN} ${text}`;
            if (runs[run].ordered) return `${indent}${numbers[run]++}. ${text}`;
            return `${indent}${BULLET} ${text}`;
          })
          .join('\n');
      }
      case 'table':
        return this.table(block.header, block.rows, block.align ?? []);
      case 'hr':
        return THEMATIC_BREAK;
      case 'footnoteDef':
        return `${block.label}: ${this.inline(block.inline)}`;
    }
  }
}

/** Removes blanks and tabs at the end of every line. */
function trimLineEnds(text: string): string {
  return text
    .split('\n')
    .map((line) => {
      let end = line.length;
      while (end > 0 && (line.charCodeAt(end - 1) === 0x20 || line.charCodeAt(end - 1) === 0x09)) end--;
      return end === line.length ? line : line.slice(0, end);
    })
    .join('\n');
}

export function renderPlainText(text: string, options: RenderPlainTextOptions = {}): string {
  const renderer = new Renderer((options.flavour ?? 'telegram') === 'telegram');
  const { body } = splitFrontmatter(text);
  const parts: string[] = [];
  for (const block of parseBlockMarkdown(body)) {
    const rendered = trimLineEnds(renderer.block(block));
    if (rendered.trim() !== '') parts.push(rendered);
  }
  return parts.join('\n\n').replace(/\n{3,}/g, '\n\n').trim();
}
