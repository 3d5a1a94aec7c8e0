/** Markdown to plain text, for the index, the snippet and the title. */
import { ForwardFinder, isWhitespaceCode } from './scan';
import { truncateAtWord } from './text';

/**
 * The wiki link at a position ("[[" already seen there), as the regular form
 * "[[target(#anchor)?(|alias)?]]" reads it, or null. `close` finds "]" and
 * `newline` finds "\n", both forward only.
 */
export function readWikiLinkAt(
  text: string,
  at: number,
  close: ForwardFinder,
  newline: ForwardFinder,
): { target: string; anchor?: string; alias?: string; end: number } | null {
  const first = text.charCodeAt(at + 2);
  if (first === 0x7c || first === 0x23 || first === 0x5d || first === 0x0a) return null;
  const j = close.next(at + 2);
  if (j < 0 || text.charCodeAt(j + 1) !== 0x5d) return null;
  const nl = newline.next(at + 2);
  if (nl >= 0 && nl < j) return null;
  // Only a link that matches is read further, and the scan then resumes after it.
  const content = text.slice(at + 2, j);
  // Codes, not one-character strings: some engines make a string for each character read.
  let targetEnd = 0;
  for (; targetEnd < content.length; targetEnd++) {
    const code = content.charCodeAt(targetEnd);
    if (code === 0x7c || code === 0x23) break;
  }
  const result: { target: string; anchor?: string; alias?: string; end: number } = {
    target: content.slice(0, targetEnd).trim(),
    end: j + 2,
  };
  let p = targetEnd;
  if (content.charCodeAt(p) === 0x23) {
    const bar = content.indexOf('|', p + 1);
    const anchorEnd = bar < 0 ? content.length : bar;
    result.anchor = content.slice(p + 1, anchorEnd).trim();
    p = anchorEnd;
  }
  if (content.charCodeAt(p) === 0x7c) result.alias = content.slice(p + 1).trim();
  return result;
}

/**
 * The text a link to a heading of the same note ("[[#heading]]", "[[#heading|alias]]", "[[" already
 * seen at the position) reads as: its alias, else its heading; null when there is no such link.
 * It is no link to another note, so `extractWikiLinks` never reports it.
 */
function readHeadingLinkAt(text: string, at: number, close: ForwardFinder, newline: ForwardFinder): { label: string; end: number } | null {
  if (text.charCodeAt(at + 2) !== 0x23) return null;
  const j = close.next(at + 3);
  if (j < 0 || text.charCodeAt(j + 1) !== 0x5d) return null;
  const nl = newline.next(at + 3);
  if (nl >= 0 && nl < j) return null;
  const content = text.slice(at + 3, j);
  const bar = content.indexOf('|');
  const heading = (bar < 0 ? content : content.slice(0, bar)).trim();
  const alias = bar < 0 ? '' : content.slice(bar + 1).trim();
  const label = alias !== '' ? alias : heading;
  return label === '' ? null : { label, end: j + 2 };
}

/**
 * Where each "[[…]]" of one line ends ("[[" already seen at the position): the brackets of any wiki
 * link, also a link to a heading of the same note, or -1. A "#" in there is never a tag.
 */
export function wikiBracketsEndAt(text: string, at: number, close: ForwardFinder, newline: ForwardFinder): number {
  const j = close.next(at + 2);
  if (j <= at + 2 || text.charCodeAt(j + 1) !== 0x5d) return -1;
  const nl = newline.next(at + 2);
  if (nl >= 0 && nl < j) return -1;
  return j + 2;
}

/** Replaces each "![alt](...)" by its alt text. */
function stripImages(line: string): string {
  if (!line.includes('![')) return line;
  const close = new ForwardFinder(line, ']');
  const paren = new ForwardFinder(line, ')');
  let out = '';
  let last = 0;
  for (let i = line.indexOf('![', 0); i >= 0; i = line.indexOf('![', i)) {
    const j = close.next(i + 2);
    if (j < 0) break;
    if (line.charCodeAt(j + 1) === 0x28) {
      const k = paren.next(j + 2);
      if (k < 0) break;
      out += line.slice(last, i) + line.slice(i + 2, j);
      last = k + 1;
      i = k + 1;
    } else {
      i += 1;
    }
  }
  return out + line.slice(last);
}

function stripWikiLinks(line: string): string {
  if (!line.includes('[[')) return line;
  const close = new ForwardFinder(line, ']');
  const newline = new ForwardFinder(line, '\n');
  let out = '';
  let last = 0;
  for (let i = line.indexOf('[[', 0); i >= 0; i = line.indexOf('[[', i)) {
    const link = readWikiLinkAt(line, i, close, newline);
    const found = link !== null ? { label: link.alias ? link.alias : link.target, end: link.end } : readHeadingLinkAt(line, i, close, newline);
    if (found === null) {
      i += 1;
      continue;
    }
    // An embed ("![[…]]") reads as its link does, without the "!".
    const start = i > last && line.charCodeAt(i - 1) === 0x21 ? i - 1 : i;
    out += line.slice(last, start) + found.label;
    last = found.end;
    i = found.end;
  }
  return out + line.slice(last);
}

/** Replaces each "[text](...)" by its text and removes each "[^label]". */
function stripLinksAndFootnotes(line: string): string {
  if (!line.includes('[')) return line;
  const close = new ForwardFinder(line, ']');
  const paren = new ForwardFinder(line, ')');
  let out = '';
  let last = 0;
  for (let i = line.indexOf('[', 0); i >= 0; i = line.indexOf('[', i)) {
    const j = close.next(i + 1);
    if (j < 0) break;
    if (line.charCodeAt(j + 1) === 0x28) {
      const k = paren.next(j + 2);
      if (k < 0) break;
      out += line.slice(last, i) + line.slice(i + 1, j);
      last = k + 1;
      i = k + 1;
    } else {
      i += 1;
    }
  }
  out += line.slice(last);
  if (!out.includes('[^')) return out;
  const close2 = new ForwardFinder(out, ']');
  let result = '';
  last = 0;
  for (let i = out.indexOf('[^', 0); i >= 0; i = out.indexOf('[^', i)) {
    const j = close2.next(i + 2);
    if (j < 0) break;
    if (j > i + 2) {
      result += out.slice(last, i);
      last = j + 1;
      i = j + 1;
    } else {
      i += 1;
    }
  }
  return result + out.slice(last);
}

/**
 * Removes the markers of each pair of one of the markers around the shortest
 * non-empty text without a line break, tried in order at each position.
 */
export function stripMarkerPairs(line: string, first: string, second?: string): string {
  const hasFirst = line.includes(first);
  const hasSecond = second !== undefined && line.includes(second);
  if (!hasFirst && !hasSecond) return line;
  // Only the markers the line holds take part; the first one listed is tried first.
  const a = hasFirst ? first : (second as string);
  const b = hasFirst && hasSecond ? (second as string) : null;
  const findA = new ForwardFinder(line, a);
  const findB = b === null ? null : new ForwardFinder(line, b);
  // Pairs can only begin where a marker begins: the scan jumps from one such place to the next.
  const startA = new ForwardFinder(line, a);
  const startB = b === null ? null : new ForwardFinder(line, b);
  const newline = new ForwardFinder(line, '\n');
  let out = '';
  let last = 0;
  let i = 0;
  for (;;) {
    const nextA = startA.next(i);
    const nextB = startB === null ? -1 : startB.next(i);
    if (nextA < 0 && nextB < 0) break;
    i = nextA < 0 ? nextB : nextB < 0 ? nextA : Math.min(nextA, nextB);
    let matched = false;
    for (let m = 0; m < 2 && !matched; m++) {
      const marker = m === 0 ? a : b;
      const finder = m === 0 ? findA : findB;
      if (marker === null || finder === null || !line.startsWith(marker, i)) continue;
      const k = finder.next(i + marker.length + 1);
      if (k < 0) continue;
      const nl = newline.next(i + marker.length);
      if (nl >= 0 && nl < k) continue;
      out += line.slice(last, i) + line.slice(i + marker.length, k);
      last = k + marker.length;
      i = last;
      matched = true;
    }
    if (!matched) i++;
  }
  return last === 0 ? line : out + line.slice(last);
}

/** Removes "<x...>" tags: "<", a character that is neither ">" nor whitespace, up to the next ">". */
function stripTags(line: string): string {
  if (!line.includes('<')) return line;
  const gt = new ForwardFinder(line, '>');
  let out = '';
  let last = 0;
  for (let i = line.indexOf('<', 0); i >= 0; i = line.indexOf('<', i)) {
    const next = line.charCodeAt(i + 1);
    if (Number.isNaN(next) || next === 0x3e || isWhitespaceCode(next)) {
      i += 1;
      continue;
    }
    const k = gt.next(i + 2);
    if (k < 0) break;
    out += line.slice(last, i);
    last = k + 1;
    i = k + 1;
  }
  return out + line.slice(last);
}


/** Characters that can begin something `stripMarkdown` removes, and groups of them. */
const ANY_MARK = /[[*_~=`<]/;
const STAR_OR_UNDERSCORE = /[*_]/;
const DOUBLE_MARK = /\*\*|__/;
const OTHER_MARKS = /[~=`<]/;

/** Inline Markdown of one line reduced to its text. */
export function stripMarkdown(line: string): string {
  // Each step only removes characters: a group the text lacks now stays absent, so its steps are skipped.
  // One test per group costs less than each step looking for its own markers.
  if (!ANY_MARK.test(line)) return line;
  let text = line;
  if (text.includes('[')) {
    text = stripImages(text);
    text = stripWikiLinks(text);
    text = stripLinksAndFootnotes(text);
  }
  if (STAR_OR_UNDERSCORE.test(text)) {
    // Without a double there is no triple, and the text stays as it is until the single markers.
    if (DOUBLE_MARK.test(text)) {
      text = stripMarkerPairs(text, '***', '___');
      text = stripMarkerPairs(text, '**', '__');
    }
    text = stripMarkerPairs(text, '*', '_');
  }
  if (!OTHER_MARKS.test(text)) return text;
  text = stripMarkerPairs(text, '~~');
  text = stripMarkerPairs(text, '==');
  text = stripMarkerPairs(text, '`');
  return stripTags(text);
}

const THEMATIC_BREAK = /^\s*(?:-{3,}|\*{3,}|_{3,})\s*$/;
const HEADING_MARKER = /^ {0,3}#{1,6}\s+/;
const QUOTE_MARKER = /^\s*> ?/;
const TASK_MARKER = /^\s*[-*+]\s+\[[ xX]\]\s+/;
const BULLET_MARKER = /^\s*[-*+]\s+/;
const ORDERED_MARKER = /^\s*\d+[.)]\s+/;
const LEADING_BAR = /^\s*\|/;

function isSeparatorRow(line: string): boolean {
  const trimmed = line.trim();
  if (trimmed.length < 2 || trimmed[0] !== '|' || trimmed[trimmed.length - 1] !== '|') return false;
  for (let i = 1; i < trimmed.length - 1; i++) {
    const c = trimmed.charCodeAt(i);
    if (c !== 0x7c && c !== 0x3a && c !== 0x2d && !isWhitespaceCode(c)) return false;
  }
  return true;
}

/** Removes one trailing "|" and the whitespace after it. */
function stripTrailingBar(line: string): string {
  let end = line.length;
  while (end > 0 && isWhitespaceCode(line.charCodeAt(end - 1))) end--;
  return end > 0 && line[end - 1] === '|' ? line.slice(0, end - 1) : line;
}

const LEADS_WITH_HASH = /^ {0,3}#/;
const LEADS_WITH_LIST_OR_BAR = /^\s*[-*+\d|]/;

/** Characters that can start any marker or inline construct this module removes. */
const MARKUP_CHARACTER = /[#>*+\-|\d[!_~=`<]/;

/** A line's plain text; `first` is its first character after leading whitespace (-1 for none). */
function plainLine(line: string, first: number): string {
  if (!MARKUP_CHARACTER.test(line)) return line;
  // Each line marker starts at the first character after leading whitespace: test that one first.
  let text = line;
  if (first === 0x23 && LEADS_WITH_HASH.test(text)) text = text.replace(HEADING_MARKER, '');
  // Unless a heading marker went, a quote marker can only be where the line's first character is.
  if (text !== line || first === 0x3e) text = text.replace(QUOTE_MARKER, '');
  if (LEADS_WITH_LIST_OR_BAR.test(text)) {
    text = text.replace(TASK_MARKER, '');
    text = text.replace(BULLET_MARKER, '');
    text = text.replace(ORDERED_MARKER, '');
    text = text.replace(LEADING_BAR, '');
  }
  return stripMarkdown(stripTrailingBar(text));
}

/**
 * Counts, up to a limit, the characters of a text read piece by piece once
 * each run of blanks is one space and leading blanks are gone.
 */
class CollapsedLength {
  length = 0;
  private blank = false;

  constructor(private readonly limit: number) {}

  /** Adds the text from start to end; returns where the count reached the limit, or end. */
  add(text: string, start: number, end: number): number {
    for (let i = start; i < end; i++) {
      if (this.length >= this.limit) return i;
      if (isWhitespaceCode(text.charCodeAt(i))) {
        if (this.length > 0) this.blank = true;
      } else {
        if (this.blank) this.length++;
        this.blank = false;
        this.length++;
      }
    }
    return end;
  }

  /** Adds a line, after a line break when lines came before it. */
  addLine(text: string, start: number, end: number): void {
    if (this.length > 0) this.blank = true;
    this.add(text, start, end);
  }
}

/**
 * Plain text of the lines of a body. With `enough`, it may stop after any
 * line once the text so far has at least that many characters when blanks
 * are collapsed; without it, every line is read.
 */
function plainLines(body: string, enough = Number.POSITIVE_INFINITY): string {
  // Lines that stay as they are are taken over in runs of the original text.
  const parts: string[] = [];
  const counted = enough === Number.POSITIVE_INFINITY ? null : new CollapsedLength(enough);
  let runStart = -1;
  let runEnd = -1;
  const flush = () => {
    if (runStart >= 0) parts.push(body.slice(runStart, runEnd));
    runStart = -1;
  };
  const keep = (start: number, end: number) => {
    if (runStart < 0) runStart = start;
    runEnd = end;
    counted?.addLine(body, start, end);
  };
  let inFence = false;
  let start = 0;
  for (;;) {
    const nl = body.indexOf('\n', start);
    const end = nl < 0 ? body.length : nl;
    if (start === end) keep(start, end);
    else {
      // Every line marker begins at the first character after leading whitespace.
      let lead = start;
      while (lead < end && isWhitespaceCode(body.charCodeAt(lead))) lead++;
      const first = lead < end ? body.charCodeAt(lead) : -1;
      if ((first === 0x60 || first === 0x7e) && lead + 3 <= end && (body.startsWith('```', lead) || body.startsWith('~~~', lead))) {
        inFence = !inFence;
        flush();
      } else if (inFence) keep(start, end);
      else if (
        ((first === 0x2d || first === 0x2a || first === 0x5f) && THEMATIC_BREAK.test(body.slice(start, end))) ||
        (first === 0x7c && isSeparatorRow(body.slice(start, end)))
      ) {
        flush();
      } else {
        const line = body.slice(start, end);
        const plain = plainLine(line, first);
        if (plain === line) keep(start, end);
        else {
          flush();
          parts.push(plain);
          counted?.addLine(plain, 0, plain.length);
        }
      }
    }
    if (nl < 0 || (counted !== null && counted.length >= enough)) break;
    start = nl + 1;
  }
  flush();
  return parts.join('\n');
}

/** Plain text of a body, line by line; fenced code stays as written without its fence lines. */
export function plainText(body: string): string {
  return plainLines(body);
}

const SNIPPET_SOURCE = 4000;
const SNIPPET_LENGTH = 200;

/** The snippet of a body whose title is already removed. */
export function snippetOf(bodyWithoutTitle: string): string {
  // Past SNIPPET_LENGTH + 2 collapsed characters the later lines can change neither
  // the first SNIPPET_LENGTH characters nor whether the text is cut, so they are not read.
  // The same holds inside a line, so only the text up to that point is collapsed.
  const plain = plainLines(bodyWithoutTitle.slice(0, SNIPPET_SOURCE), SNIPPET_LENGTH + 2);
  const settled = new CollapsedLength(SNIPPET_LENGTH + 2).add(plain, 0, plain.length);
  return truncateAtWord(plain.slice(0, settled).replace(/\s+/g, ' ').trim(), SNIPPET_LENGTH);
}
