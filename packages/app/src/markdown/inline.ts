/**
 * Inline Markdown: code, images and embeds, wiki links, footnote references, links and autolinks,
 * backslash escapes, character references and emphasis.
 *
 * Emphasis follows the delimiter-run rules readers of Markdown expect: a run of "*" or "_" opens or
 * closes by what stands on either side of it (so "snake_case_name" stays text and "*a **b** c*"
 * nests), closers pair with the nearest fitting opener, "~~" and "==" pair only with their own kind.
 */
import { decodeHTMLStrict } from 'entities/decode';
import { ForwardFinder, isImagePath, isWhitespaceCode, readWikiLinkAt } from '../model';
import { readLinkTail } from './link-tail';
import type { MarkdownInline } from './types';

/** Nesting deeper than this is read as text, so no input can exhaust the stack. */
const MAX_DEPTH = 32;

const STAR = 0x2a;
const UNDERSCORE = 0x5f;
const TILDE = 0x7e;
const EQUALS = 0x3d;

const PUNCTUATION = /[\p{P}\p{S}]/u;
const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;
const ENTITY = /&(?:#[xX][0-9a-fA-F]{1,6}|#[0-9]{1,7}|[A-Za-z][A-Za-z0-9]{1,31});/y;
const URI_AUTOLINK = /<([A-Za-z][A-Za-z0-9+.-]{1,31}:[^\s<>]*)>/y;
const EMAIL_AUTOLINK =
  /<([A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)>/y;
/** An embed's alias that only sizes the picture ("100", "100x200"). */
const SIZE_ALIAS = /^\d+(?:x\d+)?$/;

/** One piece of a range while its emphasis is worked out: text, a finished node, or a delimiter run. */
interface Cell {
  text: string | null;
  node: MarkdownInline | null;
  delim: Delimiter | null;
  prev: Cell | null;
  next: Cell | null;
}

interface Delimiter {
  char: number;
  /** Characters of the run still unused. */
  count: number;
  /** The run's length as written. */
  length: number;
  canOpen: boolean;
  canClose: boolean;
  cell: Cell;
  prev: Delimiter | null;
  next: Delimiter | null;
  /** Taken off the stack (paired up, or closed over). */
  removed?: boolean;
}

function isPunctuation(char: string): boolean {
  return char !== '' && PUNCTUATION.test(char);
}

/** The character before a position (a whole surrogate pair), or "" at the range's start. */
function charBefore(text: string, at: number, from: number): string {
  if (at <= from) return '';
  const low = text.charCodeAt(at - 1);
  if (low >= 0xdc00 && low <= 0xdfff && at - 2 >= from) return text.slice(at - 2, at);
  return text[at - 1];
}

function charAfter(text: string, at: number, to: number): string {
  if (at >= to) return '';
  const high = text.charCodeAt(at);
  if (high >= 0xd800 && high <= 0xdbff && at + 1 < to) return text.slice(at, at + 2);
  return text[at];
}

function isSpaceChar(char: string): boolean {
  return char === '' || isWhitespaceCode(char.charCodeAt(0));
}

/** Reads a range into cells, then pairs its delimiter runs. */
class InlineParser {
  private close: ForwardFinder | null = null;
  private newline: ForwardFinder | null = null;
  /** For each length of backtick run: the position from which no run of that length follows. */
  private readonly noTicksFrom = new Map<number, number>();
  private tailAt = -1;
  private tail: ReturnType<typeof readLinkTail> = null;

  constructor(private readonly text: string) {}

  private closer(): ForwardFinder {
    return (this.close ??= new ForwardFinder(this.text, ']'));
  }

  private lineEnd(): ForwardFinder {
    return (this.newline ??= new ForwardFinder(this.text, '\n'));
  }

  /** The destination part after "](" at p, kept for the next bracket that ends there too. */
  private linkTail(p: number) {
    if (p !== this.tailAt) {
      this.tailAt = p;
      this.tail = readLinkTail(this.text, p);
    }
    return this.tail;
  }

  /** A "[text](destination)" whose "[" stands at i, within the range. */
  private link(i: number, to: number): { textEnd: number; destination: string; end: number } | null {
    const j = this.closer().next(i + 1);
    if (j < 0 || j + 1 >= to || this.text.charCodeAt(j + 1) !== 0x28) return null;
    const nl = this.lineEnd().next(i + 1);
    if (nl >= 0 && nl < j) return null;
    const tail = this.linkTail(j + 2);
    if (tail === null || tail.end > to) return null;
    return { textEnd: j, destination: tail.destination, end: tail.end };
  }

  /** A code span whose opening run of backticks starts at i. */
  private codeSpan(i: number, to: number): { node: MarkdownInline; end: number } | { skip: number } {
    const { text } = this;
    let runEnd = i;
    while (runEnd < to && text.charCodeAt(runEnd) === 0x60) runEnd++;
    const length = runEnd - i;
    const dead = this.noTicksFrom.get(length);
    if (dead === undefined || runEnd < dead) {
      // Runs of other lengths are passed over; the first of the same length closes.
      for (let k = text.indexOf('`', runEnd); k >= 0 && k < to; ) {
        let kEnd = k;
        while (kEnd < to && text.charCodeAt(kEnd) === 0x60) kEnd++;
        if (kEnd - k === length) {
          let content = text.slice(runEnd, k).replace(/\n/g, ' ');
          if (content.length >= 2 && content.startsWith(' ') && content.endsWith(' ') && content.trim() !== '') {
            content = content.slice(1, -1);
          }
          return { node: { type: 'code', text: content }, end: kEnd };
        }
        k = kEnd < to ? text.indexOf('`', kEnd) : -1;
      }
      if (to === text.length) this.noTicksFrom.set(length, runEnd);
    }
    return { skip: runEnd };
  }

  /** The node that starts at i (a character other than an emphasis marker), or null. */
  private nodeAt(i: number, to: number, depth: number): { node: MarkdownInline; end: number } | null {
    const { text } = this;
    const c = text.charCodeAt(i);
    if (c === 0x21) {
      if (text.charCodeAt(i + 1) !== 0x5b) return null;
      if (text.charCodeAt(i + 2) === 0x5b) {
        const wiki = readWikiLinkAt(text, i + 1, this.closer(), this.lineEnd());
        if (wiki !== null && wiki.end <= to) return { node: embedNode(wiki), end: wiki.end };
      }
      const link = this.link(i + 1, to);
      if (link === null) return null;
      return { node: { type: 'image', src: link.destination, alt: text.slice(i + 2, link.textEnd) }, end: link.end };
    }
    if (c === 0x5b) {
      if (text.charCodeAt(i + 1) === 0x5b) {
        const wiki = readWikiLinkAt(text, i, this.closer(), this.lineEnd());
        if (wiki !== null && wiki.end <= to) {
          return { node: { type: 'wiki', target: wiki.target, label: wiki.alias ? wiki.alias : wiki.target }, end: wiki.end };
        }
      }
      if (text.charCodeAt(i + 1) === 0x5e) {
        const j = this.closer().next(i + 2);
        if (j > i + 2 && j < to) return { node: { type: 'footnote', label: text.slice(i + 2, j) }, end: j + 1 };
      }
      const link = this.link(i, to);
      if (link === null) return null;
      return {
        node: { type: 'link', href: link.destination, children: this.parse(i + 1, link.textEnd, depth + 1) },
        end: link.end,
      };
    }
    if (c === 0x3c) {
      for (const pattern of [URI_AUTOLINK, EMAIL_AUTOLINK]) {
        pattern.lastIndex = i;
        const match = pattern.exec(text);
        if (match === null || pattern.lastIndex > to) continue;
        const href = pattern === URI_AUTOLINK ? match[1] : `mailto:${match[1]}`;
        return { node: { type: 'link', href, children: [{ type: 'text', text: match[1] }] }, end: pattern.lastIndex };
      }
      return null;
    }
    if (c === 0x26) {
      ENTITY.lastIndex = i;
      const match = ENTITY.exec(text);
      if (match === null || ENTITY.lastIndex > to) return null;
      const decoded = decodeHTMLStrict(match[0]);
      if (decoded === match[0]) return null;
      return { node: { type: 'text', text: decoded }, end: ENTITY.lastIndex };
    }
    if (c === 0x5c) {
      const next = text[i + 1];
      if (i + 1 >= to) return null;
      if (next === '\n') return { node: { type: 'break' }, end: i + 2 };
      if (ASCII_PUNCTUATION.test(next)) return { node: { type: 'text', text: next }, end: i + 2 };
    }
    return null;
  }

  parse(from: number, to: number, depth: number): MarkdownInline[] {
    const { text } = this;
    if (from >= to) return [];
    if (depth > MAX_DEPTH) return [{ type: 'text', text: text.slice(from, to) }];
    const list = new CellList();
    let pendingFrom = from;
    const flush = (until: number) => {
      if (until > pendingFrom) list.pushText(text.slice(pendingFrom, until));
    };
    let i = from;
    while (i < to) {
      const c = text.charCodeAt(i);
      if (c === STAR || c === UNDERSCORE || c === TILDE || c === EQUALS) {
        let end = i + 1;
        while (end < to && text.charCodeAt(end) === c) end++;
        const length = end - i;
        // "~~" and "==" are markers only as pairs of two.
        if ((c === TILDE || c === EQUALS) && length !== 2) {
          i = end;
          continue;
        }
        flush(i);
        list.pushDelimiter(text.slice(i, end), c, flanking(text, c, i, end, from, to));
        i = end;
        pendingFrom = i;
        continue;
      }
      if (c === 0x60) {
        const span = this.codeSpan(i, to);
        if ('skip' in span) {
          i = span.skip;
          continue;
        }
        flush(i);
        list.pushNode(span.node);
        i = span.end;
        pendingFrom = i;
        continue;
      }
      const found = c === 0x21 || c === 0x5b || c === 0x3c || c === 0x26 || c === 0x5c ? this.nodeAt(i, to, depth) : null;
      if (found === null) {
        i++;
        continue;
      }
      flush(i);
      if (found.node.type === 'text') list.pushText(found.node.text);
      else list.pushNode(found.node);
      i = found.end;
      pendingFrom = i;
    }
    flush(to);
    list.pairEmphasis();
    return list.nodes(list.head, null);
  }
}

function flanking(text: string, char: number, start: number, end: number, from: number, to: number): { canOpen: boolean; canClose: boolean } {
  const before = charBefore(text, start, from);
  const after = charAfter(text, end, to);
  const left = !isSpaceChar(after) && (!isPunctuation(after) || isSpaceChar(before) || isPunctuation(before));
  const right = !isSpaceChar(before) && (!isPunctuation(before) || isSpaceChar(after) || isPunctuation(after));
  if (char === UNDERSCORE) {
    return { canOpen: left && (!right || isPunctuation(before)), canClose: right && (!left || isPunctuation(after)) };
  }
  return { canOpen: left, canClose: right };
}

/** "![[target]]": a picture for an image file, otherwise the link it names. */
function embedNode(wiki: { target: string; alias?: string }): MarkdownInline {
  const alias = wiki.alias ?? '';
  if (isImagePath(wiki.target)) {
    return { type: 'image', src: wiki.target, alt: alias !== '' && !SIZE_ALIAS.test(alias) ? alias : wiki.target };
  }
  return { type: 'wiki', target: wiki.target, label: alias !== '' ? alias : wiki.target };
}

const KIND_OF: Record<number, 'strike' | 'mark'> = { [TILDE]: 'strike', [EQUALS]: 'mark' };

class CellList {
  head: Cell | null = null;
  tail: Cell | null = null;
  private delimiters: Delimiter | null = null;
  private lastDelimiter: Delimiter | null = null;

  private append(cell: Cell): Cell {
    cell.prev = this.tail;
    if (this.tail) this.tail.next = cell;
    else this.head = cell;
    this.tail = cell;
    return cell;
  }

  pushText(text: string): void {
    this.append({ text, node: null, delim: null, prev: null, next: null });
  }

  pushNode(node: MarkdownInline): void {
    this.append({ text: null, node, delim: null, prev: null, next: null });
  }

  pushDelimiter(run: string, char: number, sides: { canOpen: boolean; canClose: boolean }): void {
    const cell = this.append({ text: run, node: null, delim: null, prev: null, next: null });
    const delim: Delimiter = { char, count: run.length, length: run.length, ...sides, cell, prev: this.lastDelimiter, next: null };
    cell.delim = delim;
    if (this.lastDelimiter) this.lastDelimiter.next = delim;
    else this.delimiters = delim;
    this.lastDelimiter = delim;
  }

  private unlink(delim: Delimiter): void {
    if (delim.prev) delim.prev.next = delim.next;
    else this.delimiters = delim.next;
    if (delim.next) delim.next.prev = delim.prev;
    else this.lastDelimiter = delim.prev;
    delim.cell.delim = null;
    delim.removed = true;
  }

  private removeCell(cell: Cell): void {
    if (cell.prev) cell.prev.next = cell.next;
    else this.head = cell.next;
    if (cell.next) cell.next.prev = cell.prev;
    else this.tail = cell.prev;
  }

  /** Whether an opener may pair with a closer (the rule of three for "*" and "_"). */
  private fits(opener: Delimiter, closer: Delimiter): boolean {
    if (opener.char !== closer.char || !opener.canOpen) return false;
    if (opener.char === TILDE || opener.char === EQUALS) return opener.count === closer.count;
    if ((opener.canClose || closer.canOpen) && (opener.length + closer.length) % 3 === 0) {
      return opener.length % 3 === 0 && closer.length % 3 === 0;
    }
    return true;
  }

  pairEmphasis(): void {
    const bottoms = new Map<string, Delimiter | null>();
    let closer = this.delimiters;
    while (closer !== null) {
      if (!closer.canClose) {
        closer = closer.next;
        continue;
      }
      const key = `${closer.char}:${closer.canOpen ? 1 : 0}:${closer.length % 3}`;
      const bottom = bottoms.has(key) ? bottoms.get(key)! : null;
      let opener = closer.prev;
      while (opener !== null && opener !== bottom && !this.fits(opener, closer)) opener = opener.prev;
      if (opener === null || opener === bottom) {
        bottoms.set(key, closer.prev);
        const next = closer.next;
        if (!closer.canOpen) this.unlink(closer);
        closer = next;
        continue;
      }
      let use: number;
      let type: 'strong' | 'em' | 'strike' | 'mark';
      if (closer.char === TILDE || closer.char === EQUALS) {
        use = 2;
        type = KIND_OF[closer.char];
      } else if (opener.count === 3 && closer.count === 3) {
        // A triple marker on both sides is strong alone.
        use = 3;
        type = 'strong';
      } else {
        use = opener.count >= 2 && closer.count >= 2 ? 2 : 1;
        type = use === 2 ? 'strong' : 'em';
      }
      opener.count -= use;
      closer.count -= use;
      opener.cell.text = opener.cell.text!.slice(0, opener.count);
      closer.cell.text = closer.cell.text!.slice(0, closer.count);
      // Delimiters between the pair can no longer pair with anything outside it.
      for (let d = opener.next; d !== null && d !== closer; d = d.next) {
        d.cell.delim = null;
        d.removed = true;
      }
      opener.next = closer;
      closer.prev = opener;
      const first = opener.cell.next;
      const children = first === closer.cell ? [] : this.nodes(first, closer.cell);
      const node: Cell = { text: null, node: { type, children }, delim: null, prev: opener.cell, next: closer.cell };
      opener.cell.next = node;
      closer.cell.prev = node;
      if (opener.count === 0) {
        this.unlink(opener);
        this.removeCell(opener.cell);
      }
      let next: Delimiter | null = closer;
      if (closer.count === 0) {
        next = closer.next;
        this.unlink(closer);
        this.removeCell(closer.cell);
      }
      // A bound taken off the stack moves down to what is left below it (everything from there down
      // was searched already), so that no later search runs past it to the bottom again.
      const anchor = opener.removed ? opener.prev : opener;
      for (const [key, bound] of bottoms) if (bound !== null && bound.removed) bottoms.set(key, anchor);
      closer = next;
    }
  }

  /** The cells from `first` up to (not including) `stop` as nodes, neighbouring texts joined. */
  nodes(first: Cell | null, stop: Cell | null): MarkdownInline[] {
    const out: MarkdownInline[] = [];
    let pending = '';
    for (let cell = first; cell !== null && cell !== stop; cell = cell.next) {
      if (cell.node !== null) {
        if (pending !== '') out.push({ type: 'text', text: pending });
        pending = '';
        out.push(cell.node);
      } else {
        pending += cell.text!;
      }
    }
    if (pending !== '') out.push({ type: 'text', text: pending });
    return out;
  }
}

export function parseInlineMarkdown(text: string): MarkdownInline[] {
  return new InlineParser(text).parse(0, text.length, 0);
}
