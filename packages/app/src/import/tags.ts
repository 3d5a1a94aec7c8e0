/**
 * Finding HTML-like tags and elements in a text in one pass each: every search runs forward from
 * where the last one stopped, so a step over a note's whole content stays linear however the tags
 * are (or are not) closed.
 */

export interface Tag {
  start: number;
  /** Just after the ">". */
  end: number;
  /** Lower case. */
  name: string;
  closing: boolean;
  /** The tag's whole text, "<" to ">". */
  text: string;
}

export interface Element {
  name: string;
  open: Tag;
  /** The text between the opening tag and its closing tag. */
  content: string;
  start: number;
  end: number;
}

function isNameCode(code: number): boolean {
  // A-Z, a-z, 0-9, ":", "_", ".", "-"
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122) || (code >= 48 && code <= 58) || code === 95 || code === 46 || code === 45;
}

function isLetterCode(code: number): boolean {
  return (code >= 65 && code <= 90) || (code >= 97 && code <= 122);
}

/** White space, "/" or ">": what may follow a tag's name. */
function isBoundaryCode(code: number): boolean {
  return code === 32 || code === 9 || code === 10 || code === 13 || code === 12 || code === 47 || code === 62;
}

/** A tag found in a text: its own text is cut out of that text only when it is read. */
class ScannedTag implements Tag {
  private cut: string | null = null;

  constructor(
    private readonly source: string,
    readonly start: number,
    readonly end: number,
    readonly name: string,
    readonly closing: boolean,
  ) {}

  get text(): string {
    this.cut ??= this.source.slice(this.start, this.end);
    return this.cut;
  }
}

/** The names of a set as a list, asked for once per set. */
const listed = new WeakMap<ReadonlySet<string>, readonly string[]>();

function namesOf(only: ReadonlySet<string>): readonly string[] {
  let names = listed.get(only);
  if (names === undefined) {
    names = [...only];
    listed.set(only, names);
  }
  return names;
}

/**
 * The one of `names` (lower case) that the text spells from `start` to `end` in any letter case, or
 * undefined; nothing is made for a name that is not among them (a step reads every tag of a note).
 */
function nameAmong(text: string, start: number, end: number, names: readonly string[]): string | undefined {
  const length = end - start;
  for (const name of names) {
    if (name.length !== length) continue;
    let i = 0;
    for (; i < length; i++) {
      let code = text.charCodeAt(start + i);
      if (code >= 65 && code <= 90) code += 32;
      if (code !== name.charCodeAt(i)) break;
    }
    if (i === length) return name;
  }
  return undefined;
}

/**
 * Every tag with a name: "<", an optional "/", the name, then white space, "/" or ">", up to the
 * next ">". With `only`, just the tags of those (lower-case) names are answered; the others are
 * still read, so that a "<" inside them starts no tag.
 */
export function scanTags(text: string, only?: ReadonlySet<string>): Tag[] {
  const tags: Tag[] = [];
  const names = only === undefined ? null : namesOf(only);
  let gt = -1;
  for (let at = text.indexOf('<'); at >= 0; at = text.indexOf('<', at + 1)) {
    let i = at + 1;
    const closing = text.charCodeAt(i) === 47;
    if (closing) i++;
    if (!isLetterCode(text.charCodeAt(i))) continue;
    const nameStart = i;
    while (i < text.length && isNameCode(text.charCodeAt(i))) i++;
    if (i >= text.length || !isBoundaryCode(text.charCodeAt(i))) continue;
    if (gt < i) gt = text.indexOf('>', i);
    if (gt < 0) break;
    // Name characters are ASCII, so lower-casing them is all a name needs to compare.
    const name = names === null ? text.slice(nameStart, i).toLowerCase() : nameAmong(text, nameStart, i, names);
    if (name !== undefined) tags.push(new ScannedTag(text, at, gt + 1, name, closing));
    at = gt;
  }
  return tags;
}

const mentions = new Map<string, RegExp>();
const mentionsBySet = new WeakMap<ReadonlySet<string>, RegExp>();

function mentionOf(names: Iterable<string>): RegExp {
  const list = [...names];
  const key = list.join(' ');
  let test = mentions.get(key);
  if (test === undefined) {
    test = new RegExp(`</?(?:${list.join('|')})[\\s/>]`, 'i');
    mentions.set(key, test);
  }
  return test;
}

/** Whether the text may hold a tag of one of the names: a quick test that spares a step its scan. */
export function mayHoldTags(text: string, names: ReadonlySet<string> | readonly string[]): boolean {
  if (!(names instanceof Set)) return mentionOf(names).test(text);
  let test = mentionsBySet.get(names);
  if (test === undefined) {
    test = mentionOf(names);
    mentionsBySet.set(names, test);
  }
  return test.test(text);
}

/**
 * The elements whose name is one of `names`: each opening tag up to the nearest closing tag of the
 * same name after it; the search goes on after that closing tag.
 */
export function elementsOf(text: string, names: ReadonlySet<string>, tags: Tag[] = scanTags(text, names)): Element[] {
  const closings = new Map<string, number[]>();
  tags.forEach((tag, index) => {
    if (!tag.closing || !names.has(tag.name)) return;
    const list = closings.get(tag.name);
    if (list === undefined) closings.set(tag.name, [index]);
    else list.push(index);
  });
  const cursor = new Map<string, number>();
  const out: Element[] = [];
  for (let index = 0; index < tags.length; index++) {
    const open = tags[index];
    if (open.closing || !names.has(open.name)) continue;
    const list = closings.get(open.name);
    if (list === undefined) continue;
    let k = cursor.get(open.name) ?? 0;
    while (k < list.length && list[k] < index) k++;
    cursor.set(open.name, k);
    if (k >= list.length) continue;
    const close = tags[list[k]];
    out.push({ name: open.name, open, content: text.slice(open.end, close.start), start: open.start, end: close.end });
    index = list[k];
  }
  return out;
}

/** The text with each span replaced; spans are in order and do not overlap. */
export function replaceSpans(text: string, spans: { start: number; end: number; replacement: string }[]): string {
  if (spans.length === 0) return text;
  const parts: string[] = [];
  let at = 0;
  for (const span of spans) {
    parts.push(text.slice(at, span.start), span.replacement);
    at = span.end;
  }
  parts.push(text.slice(at));
  return parts.join('');
}

export function replaceElements(text: string, names: ReadonlySet<string>, replace: (element: Element) => string): string {
  if (!mayHoldTags(text, names)) return text;
  return replaceSpans(
    text,
    elementsOf(text, names).map((element) => ({ start: element.start, end: element.end, replacement: replace(element) })),
  );
}

/** Each tag of one of the names for which `replace` answers a text is replaced by it; the others stay. */
export function replaceTags(text: string, names: ReadonlySet<string>, replace: (tag: Tag) => string | null): string {
  if (!mayHoldTags(text, names)) return text;
  const spans: { start: number; end: number; replacement: string }[] = [];
  for (const tag of scanTags(text, names)) {
    const replacement = replace(tag);
    if (replacement !== null) spans.push({ start: tag.start, end: tag.end, replacement });
  }
  return replaceSpans(text, spans);
}

/** Removes every markup tag: "<" followed by a letter, "/", "!" or "?", up to the next ">". */
export function stripTags(text: string): string {
  const parts: string[] = [];
  let at = 0;
  let gt = -1;
  for (let lt = text.indexOf('<'); lt >= 0; lt = text.indexOf('<', lt + 1)) {
    if (!/[A-Za-z/!?]/.test(text[lt + 1] ?? '')) continue;
    if (gt < lt) gt = text.indexOf('>', lt);
    if (gt < 0) break;
    parts.push(text.slice(at, lt));
    at = gt + 1;
    lt = gt;
  }
  parts.push(text.slice(at));
  return parts.join('');
}
