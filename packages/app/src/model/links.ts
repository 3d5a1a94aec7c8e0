/** Code ranges, tags, wiki links, Markdown links and task lines of a note text. */
import { readWikiLinkAt, wikiBracketsEndAt } from './plain';
import { DIGIT, LETTER, PAIR, classAt, classBefore } from './chars';
import { ForwardClassFinder, ForwardFinder, RangeSet, isWhitespaceCode } from './scan';
import { hasUrlScheme, isImagePath } from './text';
import type { LinkRef, WikiLinkRef } from './types';

/** A line that begins, after blanks or tabs, with three backticks or three tildes. */
export function isFenceLineAt(text: string, start: number, end: number): boolean {
  return fenceAfter(text, skipBlanks(text, start, end), end);
}

const isBlankCode = (code: number) => code === 0x20 || code === 0x09;

function skipBlanks(text: string, at: number, end: number): number {
  while (at < end && isBlankCode(text.charCodeAt(at))) at++;
  return at;
}

function fenceAfter(text: string, at: number, end: number): boolean {
  return at + 3 <= end && (text.startsWith('```', at) || text.startsWith('~~~', at));
}

/** The quote markers (">" with blanks around) at the start of a line: how many, and where its content starts. */
function quotePrefix(text: string, start: number, end: number): { depth: number; content: number } {
  let depth = 0;
  let at = skipBlanks(text, start, end);
  while (at < end && text.charCodeAt(at) === 0x3e) {
    depth++;
    at = skipBlanks(text, at + 1, end);
  }
  return { depth, content: at };
}

/** Past a list marker ("-", "*", "+", or digits and "." or ")") and the blanks after it; `at` itself when there is none. */
function skipListMarker(text: string, at: number, end: number): number {
  let p = at;
  const first = text.charCodeAt(p);
  if (first === 0x2d || first === 0x2a || first === 0x2b) p++;
  else {
    while (p < end && p - at < 9 && text.charCodeAt(p) >= 0x30 && text.charCodeAt(p) <= 0x39) p++;
    if (p === at || (text.charCodeAt(p) !== 0x2e && text.charCodeAt(p) !== 0x29)) return at;
    p++;
  }
  return p < end && isBlankCode(text.charCodeAt(p)) ? skipBlanks(text, p, end) : at;
}

/**
 * The quote depth of a fence line, or -1 when the line is none: after blanks, any quote markers and
 * one list marker, three backticks or three tildes. So a fence written in a quote or right after a
 * list marker opens a block as one on a line of its own does.
 */
function fenceDepthAt(text: string, start: number, end: number): number {
  const { depth, content } = quotePrefix(text, start, end);
  if (fenceAfter(text, content, end)) return depth;
  return fenceAfter(text, skipListMarker(text, content, end), end) ? depth : -1;
}

/**
 * The code of a text: each fenced block from its opening line to the end of the next fence line (or
 * the end of the text), and each inline code span. A block opened inside a quote closes at a fence
 * line of the same quote depth, or ends with the quote (before the first line of a smaller depth).
 */
export function codeRanges(text: string): RangeSet {
  const ranges: [number, number][] = [];
  let openAt = -1;
  let openDepth = 0;
  let lastEnd = 0;
  let start = 0;
  for (;;) {
    const nl = text.indexOf('\n', start);
    const end = nl < 0 ? text.length : nl;
    if (openAt >= 0 && openDepth > 0 && quotePrefix(text, start, end).depth < openDepth) {
      ranges.push([openAt, lastEnd]);
      openAt = -1;
    }
    const depth = fenceDepthAt(text, start, end);
    if (depth >= 0) {
      if (openAt < 0) {
        openAt = start;
        openDepth = depth;
      } else if (depth === openDepth) {
        ranges.push([openAt, end]);
        openAt = -1;
      }
    }
    lastEnd = end;
    if (nl < 0) break;
    start = nl + 1;
  }
  if (openAt >= 0) ranges.push([openAt, text.length]);

  const newline = new ForwardFinder(text, '\n');
  for (let i = text.indexOf('`'); i >= 0; ) {
    const k = text.indexOf('`', i + 1);
    if (k < 0) break;
    const nl = newline.next(i + 1);
    if (k > i + 1 && (nl < 0 || nl > k)) {
      ranges.push([i, k + 1]);
      i = text.indexOf('`', k + 1);
    } else {
      i = k;
    }
  }
  return new RangeSet(ranges);
}

/** The brackets of every wiki link ("[[…]]" on one line), also of links to a heading of the same note. */
export function wikiBracketRanges(text: string): RangeSet {
  const ranges: [number, number][] = [];
  if (!text.includes('[[')) return new RangeSet(ranges);
  const close = new ForwardFinder(text, ']');
  const newline = new ForwardFinder(text, '\n');
  for (let i = text.indexOf('[['); i >= 0; ) {
    const end = wikiBracketsEndAt(text, i, close, newline);
    if (end < 0) {
      i = text.indexOf('[[', i + 1);
      continue;
    }
    ranges.push([i, end]);
    i = text.indexOf('[[', end);
  }
  return new RangeSet(ranges);
}

/** Characters that may continue a tag, beside letters and digits. */
function isTagMark(code: number): boolean {
  return code === 0x5f || code === 0x2d;
}

/**
 * Where the tag whose "#" stands at a position ends, or -1 when none starts there: "#", a letter,
 * letters, digits, "_" or "-", then any number of "/" and such a run that begins with a letter. The
 * "#" must not follow a letter, a digit, "_", "/", a backslash or "#".
 */
function tagEndAt(text: string, at: number): number {
  if (at > 0) {
    const before = text.charCodeAt(at - 1);
    if (before === 0x5f || before === 0x2f || before === 0x5c || before === 0x23) return -1;
    if (classBefore(text, at) & (LETTER | DIGIT)) return -1;
  }
  let p = at + 1;
  let c = classAt(text, p);
  if (!(c & LETTER)) return -1;
  for (;;) {
    p += c & PAIR ? 2 : 1;
    for (;;) {
      if (isTagMark(text.charCodeAt(p))) {
        p++;
        continue;
      }
      c = classAt(text, p);
      if (!(c & (LETTER | DIGIT))) break;
      p += c & PAIR ? 2 : 1;
    }
    if (text.charCodeAt(p) !== 0x2f) return p;
    c = classAt(text, p + 1);
    if (!(c & LETTER)) return p;
    p++;
  }
}

/**
 * Inline tags outside code and outside wiki links ("[[#Heading]]", "[[Note#Heading]]" name headings),
 * without "#", in order, unique by lower case (first spelling kept).
 */
export function extractTags(text: string, code?: RangeSet): string[] {
  let at = text.indexOf('#');
  if (at < 0) return [];
  const seen = new Set<string>();
  const out: string[] = [];
  let inCode: RangeSet | null = code ?? null;
  let wiki: RangeSet | null = null;
  // A tag holds no "#", so every "#" after one is a candidate of its own.
  for (; at >= 0; at = text.indexOf('#', at + 1)) {
    const end = tagEndAt(text, at);
    if (end < 0) continue;
    inCode ??= codeRanges(text);
    if (inCode.size > 0 && inCode.contains(at)) continue;
    wiki ??= wikiBracketRanges(text);
    if (wiki.size > 0 && wiki.contains(at)) continue;
    const tag = text.slice(at + 1, end);
    const key = tag.toLowerCase();
    if (seen.has(key)) continue;
    seen.add(key);
    out.push(tag);
  }
  return out;
}

/** Wiki links that do not start in code. */
export function extractWikiLinks(text: string, code: RangeSet = codeRanges(text)): WikiLinkRef[] {
  const out: WikiLinkRef[] = [];
  if (!text.includes('[[')) return out;
  const close = new ForwardFinder(text, ']');
  const newline = new ForwardFinder(text, '\n');
  for (let i = text.indexOf('[['); i >= 0; ) {
    const link = readWikiLinkAt(text, i, close, newline);
    if (link === null) {
      i = text.indexOf('[[', i + 1);
      continue;
    }
    if (!(code.size > 0 && code.contains(i))) {
      const ref: WikiLinkRef = { target: link.target, start: i, end: link.end };
      if (link.anchor !== undefined) ref.anchor = link.anchor;
      if (link.alias !== undefined) ref.alias = link.alias;
      out.push(ref);
    }
    i = text.indexOf('[[', link.end);
  }
  return out;
}

function decodeUrl(destination: string): string {
  try {
    return decodeURI(destination);
  } catch {
    return destination;
  }
}

interface LinkTail {
  destination: string;
  end: number;
}

/** A link read at a "[": the end of its bracketed text, its destination as written, and its end. */
export interface LinkAt {
  textEnd: number;
  destination: string;
  end: number;
}

/**
 * Reads Markdown links: "[text]", then "(destination)" with an optional
 * double-quoted title; the destination is either in angle brackets or a run
 * without whitespace and ")". Ask `at` for positions that never decrease:
 * every part of the text is then looked at a bounded number of times.
 */
export class MarkdownLinkReader {
  private readonly close: ForwardFinder;
  private readonly newline: ForwardFinder;
  private readonly gt: ForwardFinder;
  private readonly tailNewline: ForwardFinder;
  private readonly runStop: ForwardClassFinder;
  /** Title finders, one pair per destination form, so each is only asked forward. */
  private readonly quotes: [ForwardFinder, ForwardFinder];
  private readonly nonBlanks: [ForwardClassFinder, ForwardClassFinder];
  private tailAt = -1;
  private tail: LinkTail | null = null;

  constructor(private readonly text: string) {
    this.close = new ForwardFinder(text, ']');
    this.newline = new ForwardFinder(text, '\n');
    this.gt = new ForwardFinder(text, '>');
    this.tailNewline = new ForwardFinder(text, '\n');
    this.runStop = new ForwardClassFinder(text, (c) => c === 0x29 || isWhitespaceCode(c));
    this.quotes = [new ForwardFinder(text, '"'), new ForwardFinder(text, '"')];
    const nonBlank = (c: number) => !isWhitespaceCode(c);
    this.nonBlanks = [new ForwardClassFinder(text, nonBlank), new ForwardClassFinder(text, nonBlank)];
  }

  /** The end of ")" after a destination ending at r, with an optional title, or -1. */
  private finish(r: number, form: 0 | 1): number {
    const { text } = this;
    if (text.charCodeAt(r) === 0x29) return r + 1;
    if (!isWhitespaceCode(text.charCodeAt(r))) return -1;
    const s = this.nonBlanks[form].next(r);
    if (text.charCodeAt(s) !== 0x22) return -1;
    const t = this.quotes[form].next(s + 1);
    if (t < 0 || text.charCodeAt(t + 1) !== 0x29) return -1;
    return t + 2;
  }

  /** The destination part after "](" at p; depends only on p, so it is kept for the next bracket. */
  private readTail(p: number): LinkTail | null {
    if (p === this.tailAt) return this.tail;
    const { text } = this;
    let result: LinkTail | null = null;
    if (text.charCodeAt(p) === 0x3c) {
      const q = this.gt.next(p + 1);
      const nl = this.tailNewline.next(p + 1);
      if (q >= 0 && (nl < 0 || nl > q)) {
        const end = this.finish(q + 1, 0);
        if (end >= 0) result = { destination: text.slice(p + 1, q), end };
      }
    }
    if (result === null) {
      const runEnd = this.runStop.next(p);
      const end = this.finish(runEnd, 1);
      if (end >= 0) result = { destination: text.slice(p, runEnd), end };
    }
    this.tailAt = p;
    this.tail = result;
    return result;
  }

  /** The link whose "[" is at the position, or null. */
  at(bracket: number): LinkAt | null {
    const { text } = this;
    const j = this.close.next(bracket + 1);
    if (j < 0 || text.charCodeAt(j + 1) !== 0x28) return null;
    const nl = this.newline.next(bracket + 1);
    if (nl >= 0 && nl < j) return null;
    const tail = this.readTail(j + 2);
    return tail === null ? null : { textEnd: j, destination: tail.destination, end: tail.end };
  }

  /** Every link of the text, left to right, each "!" before its "[" making it an image. */
  scan(visit: (link: LinkRef) => void): void {
    const { text } = this;
    let lastEnd = 0;
    for (let i = text.indexOf('['); i >= 0; ) {
      const link = this.at(i);
      if (link === null) {
        i = text.indexOf('[', i + 1);
        continue;
      }
      const image = i > lastEnd && text.charCodeAt(i - 1) === 0x21;
      const start = image ? i - 1 : i;
      visit({ image, text: text.slice(i + 1, link.textEnd), url: decodeUrl(link.destination), start, end: link.end });
      lastEnd = link.end;
      i = text.indexOf('[', link.end);
    }
  }
}

/** Markdown links and images that do not start in code. */
export function extractLinks(text: string, code: RangeSet = codeRanges(text)): LinkRef[] {
  const out: LinkRef[] = [];
  if (!text.includes('](')) return out;
  new MarkdownLinkReader(text).scan((link) => {
    if (!(code.size > 0 && code.contains(link.start))) out.push(link);
  });
  return out;
}

const TASK_LINE = /^[ \t]*[-*+][ \t]+\[[ xX]\]/m;

/** Some line is a task item (code included). */
export function hasTasks(text: string): boolean {
  return TASK_LINE.test(text);
}

const REMOTE = /^(?:[A-Za-z][A-Za-z0-9+.-]*:)?\/\//;

/** The distinct local image paths of image links, in order, at most max. */
export function localImagePaths(text: string, max = 10): string[] {
  const out: string[] = [];
  if (max <= 0) return out;
  for (const link of extractLinks(text)) {
    if (!link.image) continue;
    let url = link.url;
    const cut = Math.min(...[url.indexOf('#'), url.indexOf('?')].map((n) => (n < 0 ? url.length : n)));
    url = url.slice(0, cut).trim();
    if (url === '' || REMOTE.test(url) || url.toLowerCase().startsWith('data:') || !isImagePath(url)) continue;
    if (out.includes(url)) continue;
    out.push(url);
    if (out.length >= max) break;
  }
  return out;
}

/** The content flags of a note's links. */
export function linkFlags(links: LinkRef[], wikiLinkCount: number): { hasImage: boolean; hasFile: boolean; hasLink: boolean } {
  let hasImage = false;
  let hasFile = false;
  let hasLink = wikiLinkCount > 0;
  for (const link of links) {
    const imageUrl = isImagePath(link.url);
    if (link.image || imageUrl) hasImage = true;
    if (!link.image && !imageUrl) {
      hasLink = true;
      if (!hasUrlScheme(link.url)) hasFile = true;
    }
  }
  return { hasImage, hasFile, hasLink };
}
