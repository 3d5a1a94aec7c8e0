/** Inline Markdown: code, images, wiki links, footnote references, links and emphasis. */
import { ForwardClassFinder, ForwardFinder, MarkdownLinkReader, isWhitespaceCode, readWikiLinkAt } from '../model';
import type { MarkdownInline } from './types';

type Emphasis = 'strong' | 'em' | 'strike' | 'mark';

const EMPHASIS: readonly [string, Emphasis][] = [
  ['***', 'strong'],
  ['**', 'strong'],
  ['~~', 'strike'],
  ['==', 'mark'],
  ['*', 'em'],
  ['__', 'strong'],
  ['_', 'em'],
];

/** Nesting deeper than this is read as text, so no input can exhaust the stack. */
const MAX_DEPTH = 32;

function parseInline(text: string, depth: number): MarkdownInline[] {
  const nodes: MarkdownInline[] = [];
  let pending = '';
  let pendingFrom = 0;
  const flushTo = (i: number) => {
    pending += text.slice(pendingFrom, i);
    if (pending !== '') nodes.push({ type: 'text', text: pending });
    pending = '';
  };
  if (depth > MAX_DEPTH) return text === '' ? nodes : [{ type: 'text', text }];

  const backtick = new ForwardFinder(text, '`');
  const close = new ForwardFinder(text, ']');
  const newline = new ForwardFinder(text, '\n');
  const links = new MarkdownLinkReader(text);
  const markers = EMPHASIS.map(([marker]) => new ForwardFinder(text, marker));
  const nonBlank = EMPHASIS.map(() => new ForwardClassFinder(text, (c) => !isWhitespaceCode(c)));

  let i = 0;
  while (i < text.length) {
    const c = text.charCodeAt(i);
    let node: MarkdownInline | null = null;
    let end = i;
    if (c === 0x60) {
      const k = backtick.next(i + 1);
      if (k > i + 1) {
        node = { type: 'code', text: text.slice(i + 1, k) };
        end = k + 1;
      }
    } else if (c === 0x21 && text.charCodeAt(i + 1) === 0x5b) {
      const link = links.at(i + 1);
      if (link !== null) {
        node = { type: 'image', src: link.destination, alt: text.slice(i + 2, link.textEnd) };
        end = link.end;
      }
    } else if (c === 0x5b) {
      if (text.charCodeAt(i + 1) === 0x5b) {
        const wiki = readWikiLinkAt(text, i, close, newline);
        if (wiki !== null) {
          node = { type: 'wiki', target: wiki.target, label: wiki.alias ? wiki.alias : wiki.target };
          end = wiki.end;
        }
      }
      if (node === null && text.charCodeAt(i + 1) === 0x5e) {
        const j = close.next(i + 2);
        if (j > i + 2) {
          node = { type: 'footnote', label: text.slice(i + 2, j) };
          end = j + 1;
        }
      }
      if (node === null) {
        const link = links.at(i);
        if (link !== null) {
          node = { type: 'link', href: link.destination, children: parseInline(text.slice(i + 1, link.textEnd), depth + 1) };
          end = link.end;
        }
      }
    } else if (c === 0x2a || c === 0x7e || c === 0x3d || c === 0x5f) {
      for (let m = 0; m < EMPHASIS.length; m++) {
        const [marker, type] = EMPHASIS[m];
        if (!text.startsWith(marker, i)) continue;
        const from = i + marker.length;
        const k = markers[m].next(from);
        if (k < 0 || nonBlank[m].next(from) >= k) continue;
        node = { type, children: parseInline(text.slice(from, k), depth + 1) };
        end = k + marker.length;
        break;
      }
    }
    if (node === null) {
      i++;
      continue;
    }
    flushTo(i);
    nodes.push(node);
    i = end;
    pendingFrom = end;
  }
  flushTo(text.length);
  return nodes;
}

export function parseInlineMarkdown(text: string): MarkdownInline[] {
  return parseInline(text, 0);
}
