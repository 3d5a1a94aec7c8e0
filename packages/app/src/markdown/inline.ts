/** Inline Markdown: code, images, wiki links, footnote references, links and emphasis. */
import { ForwardClassFinder, ForwardFinder, MarkdownLinkReader, isWhitespaceCode, readWikiLinkAt } from '../model';
import type { MarkdownInline } from './types';

type Emphasis = 'strong' | 'em' | 'strike' | 'mark';

const MARKERS: readonly string[] = ['***', '**', '~~', '==', '*', '__', '_'];
const KINDS: readonly Emphasis[] = ['strong', 'strong', 'strike', 'mark', 'em', 'strong', 'em'];

/** Nesting deeper than this is read as text, so no input can exhaust the stack. */
const MAX_DEPTH = 32;

/**
 * Parses nested ranges of one text with one set of forward finders: a nested
 * range is parsed in place, and the scan then resumes after it, so every
 * finder is asked only for positions that never decrease.
 */
class InlineParser {
  private backtick: ForwardFinder | null = null;
  private close: ForwardFinder | null = null;
  private newline: ForwardFinder | null = null;
  private links: MarkdownLinkReader | null = null;
  private readonly markers: (ForwardFinder | null)[] = MARKERS.map(() => null);
  private readonly nonBlank: (ForwardClassFinder | null)[] = MARKERS.map(() => null);

  /** The end of the node that `nodeAt` answered last. */
  private end = 0;

  constructor(private readonly text: string) {}

  private closer(): ForwardFinder {
    return (this.close ??= new ForwardFinder(this.text, ']'));
  }

  private linkReader(): MarkdownLinkReader {
    return (this.links ??= new MarkdownLinkReader(this.text));
  }

  /** The node starting at i within [i, to), with its end, or null. */
  private nodeAt(i: number, to: number, depth: number): MarkdownInline | null {
    const { text } = this;
    const c = text.charCodeAt(i);
    if (c === 0x60) {
      const k = (this.backtick ??= new ForwardFinder(text, '`')).next(i + 1);
      if (k > i + 1 && k < to) return this.found({ type: 'code', text: text.slice(i + 1, k) }, k + 1);
      return null;
    }
    if (c === 0x21) {
      if (text.charCodeAt(i + 1) !== 0x5b) return null;
      const link = this.linkReader().at(i + 1);
      if (link === null || link.end > to) return null;
      return this.found({ type: 'image', src: link.destination, alt: text.slice(i + 2, link.textEnd) }, link.end);
    }
    if (c === 0x5b) {
      if (text.charCodeAt(i + 1) === 0x5b) {
        const wiki = readWikiLinkAt(text, i, this.closer(), (this.newline ??= new ForwardFinder(text, '\n')));
        if (wiki !== null && wiki.end <= to) {
          return this.found({ type: 'wiki', target: wiki.target, label: wiki.alias ? wiki.alias : wiki.target }, wiki.end);
        }
      }
      if (text.charCodeAt(i + 1) === 0x5e) {
        const j = this.closer().next(i + 2);
        if (j > i + 2 && j < to) return this.found({ type: 'footnote', label: text.slice(i + 2, j) }, j + 1);
      }
      const link = this.linkReader().at(i);
      if (link === null || link.end > to) return null;
      return this.found({ type: 'link', href: link.destination, children: this.parse(i + 1, link.textEnd, depth + 1) }, link.end);
    }
    if (c === 0x2a || c === 0x7e || c === 0x3d || c === 0x5f) {
      for (let m = 0; m < MARKERS.length; m++) {
        const marker = MARKERS[m];
        if (text.charCodeAt(i + 1) !== marker.charCodeAt(1) && marker.length > 1) continue;
        if (marker.charCodeAt(0) !== c || !text.startsWith(marker, i)) continue;
        const from = i + marker.length;
        const k = (this.markers[m] ??= new ForwardFinder(text, marker)).next(from);
        if (k < 0 || k + marker.length > to) continue;
        const nonBlank = (this.nonBlank[m] ??= new ForwardClassFinder(text, (code) => !isWhitespaceCode(code)));
        if (nonBlank.next(from) >= k) continue;
        return this.found({ type: KINDS[m], children: this.parse(from, k, depth + 1) }, k + marker.length);
      }
    }
    return null;
  }

  private found(node: MarkdownInline, end: number): MarkdownInline {
    this.end = end;
    return node;
  }

  /** Nodes of the ranges being parsed, outermost first; each range takes its own off the top when done. */
  private readonly stack: MarkdownInline[] = [];

  parse(from: number, to: number, depth: number): MarkdownInline[] {
    const { text, stack } = this;
    if (from >= to) return [];
    if (depth > MAX_DEPTH) return [{ type: 'text', text: text.slice(from, to) }];
    const base = stack.length;
    let pendingFrom = from;
    let i = from;
    while (i < to) {
      const c = text.charCodeAt(i);
      const found =
        c === 0x60 || c === 0x21 || c === 0x5b || c === 0x2a || c === 0x7e || c === 0x3d || c === 0x5f
          ? this.nodeAt(i, to, depth)
          : null;
      if (found === null) {
        i++;
        continue;
      }
      if (i > pendingFrom) stack.push({ type: 'text', text: text.slice(pendingFrom, i) });
      stack.push(found);
      i = this.end;
      pendingFrom = i;
    }
    if (to > pendingFrom) stack.push({ type: 'text', text: text.slice(pendingFrom, to) });
    // An exact-size list for the result (a list grown by pushes keeps spare room).
    const nodes = stack.slice(base);
    stack.length = base;
    return nodes;
  }
}

export function parseInlineMarkdown(text: string): MarkdownInline[] {
  return new InlineParser(text).parse(0, text.length, 0);
}
