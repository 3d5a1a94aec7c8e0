/**
 * Front matter: a small subset of YAML between "---" fences at the top of a
 * note. Lines this system does not understand are kept as written, so a
 * rewrite changes only the keys it sets.
 */

export type FrontmatterValue = null | boolean | number | string | string[];

export interface FrontmatterEntry {
  /** The key of a key line; empty for a line that belongs to no key. */
  key: string;
  /** The source lines of the entry, written back unchanged. */
  raw: string[];
  value: FrontmatterValue;
}

const FENCE = /^---\s*$/;
const LIST_ITEM = /^\s*-\s+(.*)$/;
const KEY_LINE = /^([A-Za-zА-Яа-я0-9_.-]+)\s*:\s*(.*)$/;
const NUMBER = /^-?\d+(?:\.\d+)?$/;
const ISO_DATE = /^\d{4}-\d{2}-\d{2}(?:[T ]\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}(?::?\d{2})?)?)?$/i;

function unquote(text: string): string {
  if (text.length >= 2) {
    const first = text[0];
    if ((first === '"' || first === "'") && text[text.length - 1] === first) return text.slice(1, -1);
  }
  return text;
}

/** The value of a key line's rest. */
function readValue(rest: string): FrontmatterValue {
  const text = rest.trim();
  if (text === '') return null;
  if (text.startsWith('[') && text.endsWith(']')) {
    const inside = text.slice(1, -1).trim();
    if (inside === '') return [];
    return inside.split(',').map((item) => unquote(item.trim()));
  }
  if (text === 'true') return true;
  if (text === 'false') return false;
  if (text === 'null' || text === '~') return null;
  if (NUMBER.test(text)) return Number(text);
  return unquote(text);
}

/** Whether a string is written in JSON double quotes. */
function needsQuoting(text: string): boolean {
  if (text === '') return true;
  if (/^\s|\s$/.test(text)) return true;
  if ('[{&*#?|>%@`!-'.includes(text[0])) return true;
  if (/:\s/.test(text) || text.includes(',')) return true;
  // A line break inside a value would end the line and could close the block.
  return /[\u0000-\u001f\u007f]/.test(text);
}

function formatScalar(value: string): string {
  return needsQuoting(value) ? JSON.stringify(value) : value;
}

function formatLines(key: string, value: FrontmatterValue): string[] {
  if (Array.isArray(value)) {
    if (value.length === 0) return [`${key}: []`];
    return [`${key}:`, ...value.map((item) => `  - ${formatScalar(item)}`)];
  }
  if (value === null) return [`${key}: `];
  if (typeof value === 'string') return [`${key}: ${formatScalar(value)}`];
  return [`${key}: ${String(value)}`];
}

/** A raw line of an entry that belongs to no value: not the key line, not an item, not indented. */
function isDetachedLine(line: string, index: number): boolean {
  return index > 0 && line.trim() !== '' && !LIST_ITEM.test(line) && !/^\s/.test(line);
}

export class Frontmatter {
  readonly entries: FrontmatterEntry[];

  constructor(entries: FrontmatterEntry[] = []) {
    this.entries = entries;
  }

  /** Builds the entries from the lines between the fences. */
  static parse(lines: string[]): Frontmatter {
    const entries: FrontmatterEntry[] = [];
    let current: FrontmatterEntry | null = null;
    let pending: string[] = [];
    const finish = () => {
      if (current === null) return;
      if (pending.length > 0) current.value = pending;
      entries.push(current);
      pending = [];
      current = null;
    };
    for (const line of lines) {
      const item = current !== null ? LIST_ITEM.exec(line) : null;
      if (item !== null && current !== null) {
        pending.push(unquote(item[1].trim()));
        (current as FrontmatterEntry).raw.push(line);
        continue;
      }
      const keyed = KEY_LINE.exec(line);
      if (keyed !== null) {
        finish();
        current = { key: keyed[1], raw: [line], value: readValue(keyed[2]) };
        continue;
      }
      if (current !== null) (current as FrontmatterEntry).raw.push(line);
      else entries.push({ key: '', raw: [line], value: null });
    }
    finish();
    return new Frontmatter(entries);
  }

  get keys(): string[] {
    return this.entries.filter((entry) => entry.key !== '').map((entry) => entry.key);
  }

  get isEmpty(): boolean {
    return this.entries.length === 0;
  }

  has(key: string): boolean {
    return this.entries.some((entry) => entry.key === key);
  }

  get(key: string): FrontmatterValue | undefined {
    return this.entries.find((entry) => entry.key === key)?.value;
  }

  getString(key: string): string | undefined {
    const value = this.get(key);
    if (value === undefined || value === null) return undefined;
    return Array.isArray(value) ? value.join(', ') : String(value);
  }

  getNumber(key: string): number | undefined {
    const value = this.get(key);
    if (typeof value === 'number') return value;
    if (typeof value !== 'string' || value.trim() === '') return undefined;
    const text = value.trim();
    const number = Number(text);
    if (Number.isFinite(number)) return number;
    if (!ISO_DATE.test(text)) return undefined;
    const ms = Date.parse(text.replace(' ', 'T'));
    return Number.isNaN(ms) ? undefined : ms;
  }

  getBoolean(key: string): boolean | undefined {
    const value = this.get(key);
    if (typeof value === 'boolean') return value;
    if (value === 'true') return true;
    if (value === 'false') return false;
    return undefined;
  }

  getList(key: string): string[] {
    const value = this.get(key);
    if (Array.isArray(value)) return [...value];
    if (typeof value === 'string' && value.trim() !== '') {
      return value.split(',').map((piece) => piece.trim()).filter((piece) => piece !== '');
    }
    return [];
  }

  /**
   * Sets the first entry of the key, or appends one. Comment and other
   * unindented lines that followed the old key line are kept after the new lines.
   */
  set(key: string, value: FrontmatterValue): void {
    const lines = formatLines(key, value);
    const stored: FrontmatterValue = Array.isArray(value) ? [...value] : value;
    const entry = this.entries.find((candidate) => candidate.key === key);
    if (entry === undefined) {
      this.entries.push({ key, raw: lines, value: stored });
      return;
    }
    entry.raw = [...lines, ...entry.raw.filter(isDetachedLine)];
    entry.value = stored;
  }

  remove(key: string): void {
    for (let i = this.entries.length - 1; i >= 0; i--) if (this.entries[i].key === key) this.entries.splice(i, 1);
  }

  toLines(): string[] {
    return this.entries.flatMap((entry) => entry.raw);
  }
}

const ID_LINE = /^id\s*:\s*(.*)$/;

/**
 * The front matter id of a note's text as `splitFrontmatter(text).frontmatter?.getString('id')`
 * gives it, read from the lines before the closing fence without splitting off the body; null
 * when that is not sure from the lines alone (a byte-order mark, "\r" line ends, a value that is
 * not a plain or quoted string), and the caller then parses. A text that does not start with
 * "---" has none.
 */
export function quickFrontmatterId(text: string): string | undefined | null {
  if (text.charCodeAt(0) === 0xfeff) return null;
  if (!text.startsWith('---')) return undefined;
  if (!text.startsWith('---\n')) return null;
  let found: string | undefined;
  // 0: no id line yet; 1: after it, where list items would make its value a list; 2: past its value.
  let stage = 0;
  for (let start = 4; ; ) {
    const nl = text.indexOf('\n', start);
    // Without a closing fence the text has no front matter.
    if (nl < 0) return null;
    const at = start;
    start = nl + 1;
    // Only a line that starts so can close the block, or (before it is found) be the id line.
    if (stage !== 1 && !text.startsWith('---', at) && (stage === 2 || !text.startsWith('id', at))) continue;
    const line = text.slice(at, nl);
    if (FENCE.test(line)) return found;
    if (stage === 2) continue;
    if (/[\r\u2028\u2029]/.test(line)) return null;
    if (stage === 1) {
      if (LIST_ITEM.test(line)) return null;
      if (KEY_LINE.test(line)) stage = 2;
      continue;
    }
    const id = ID_LINE.exec(line);
    if (id === null) continue;
    stage = 1;
    const value = id[1].trim();
    if (value === '') continue;
    if ((value.startsWith('[') && value.endsWith(']')) || ['true', 'false', 'null', '~'].includes(value) || NUMBER.test(value)) return null;
    found = unquote(value);
  }
}

export interface SplitNote {
  frontmatter: Frontmatter | null;
  body: string;
}

/** Splits off the front matter (one leading BOM dropped); without both fences the whole text is the body. */
export function splitFrontmatter(text: string): SplitNote {
  const source = text.charCodeAt(0) === 0xfeff ? text.slice(1) : text;
  const firstBreak = source.indexOf('\n');
  const firstLine = firstBreak < 0 ? source : source.slice(0, firstBreak);
  if (!FENCE.test(firstLine.endsWith('\r') ? firstLine.slice(0, -1) : firstLine) || firstBreak < 0) {
    return { frontmatter: null, body: source };
  }
  const lines: string[] = [];
  let start = firstBreak + 1;
  for (;;) {
    const nl = source.indexOf('\n', start);
    let line = nl < 0 ? source.slice(start) : source.slice(start, nl);
    if (line.endsWith('\r')) line = line.slice(0, -1);
    if (FENCE.test(line)) {
      let rest = nl < 0 ? '' : source.slice(nl + 1);
      if (rest.includes('\r')) rest = rest.replace(/\r\n/g, '\n');
      return { frontmatter: Frontmatter.parse(lines), body: rest.startsWith('\n') ? rest.slice(1) : rest };
    }
    if (nl < 0) return { frontmatter: null, body: source };
    lines.push(line);
    start = nl + 1;
  }
}

/** The body alone without entries; otherwise "---", the lines, "---" and the body joined with "\n". */
export function joinFrontmatter(frontmatter: Frontmatter | null | undefined, body: string): string {
  if (!frontmatter || frontmatter.isEmpty) return body;
  return ['---', ...frontmatter.toLines(), '---', body].join('\n');
}
