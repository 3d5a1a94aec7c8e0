/**
 * The blocks of Evernote's note markup that a replacement one tag at a time cannot carry: code
 * blocks (kept verbatim behind fences), encrypted sections (kept as a marked block), and lists
 * (nested, with their checklist state).
 */
import { fromBase64 } from '../vault';
import { mayHoldTags, replaceSpans, scanTags, stripTags, type Tag } from './tags';
import { decodeXmlEntities } from './xml-text';

/** What the conversion tells its caller about a note's content. */
export interface EnmlHooks {
  /** An image embedded as a data address: answers the attachment path it was stored at, or null. */
  dataImage?: (mime: string, data: Uint8Array) => string | null;
  /** An encrypted section was kept as it is (with its hint, when it has one). */
  encrypted?: (hint: string | null) => void;
}

/**
 * Finished Markdown blocks held out of the replacement steps: each stands in the text as a
 * placeholder of private-use characters until the very end.
 */
export class HeldBlocks {
  private readonly blocks: string[] = [];

  hold(markdown: string): string {
    this.blocks.push(markdown);
    return `\n\n\uE000${this.blocks.length - 1}\uE001\n\n`;
  }

  restore(text: string): string {
    if (this.blocks.length === 0) return text;
    return text.replace(/\uE000(\d+)\uE001/g, (whole, index: string) => this.blocks[Number(index)] ?? whole);
  }
}

/** The value of an attribute written in double quotes, or null. */
export function attributeOf(tagText: string, name: string): string | null {
  const match = new RegExp(`\\s${name}\\s*=\\s*"([^"]*)"`, 'i').exec(tagText);
  return match === null ? null : match[1];
}

const CODE_BLOCK_STYLE = /-en-codeblock\s*:\s*true/i;
const CODE_TAGS: ReadonlySet<string> = new Set(['div', 'pre']);
const PRE_TAG: ReadonlySet<string> = new Set(['pre']);
const CRYPT_TAGS: ReadonlySet<string> = new Set(['en-crypt']);

/** The index of the tag that closes the element opened at `open`, counting nested ones of its name. */
function matchingClose(tags: readonly Tag[], open: number): number {
  let depth = 0;
  for (let i = open; i < tags.length; i++) {
    const tag = tags[i];
    if (tag.name !== tags[open].name) continue;
    if (tag.closing) depth--;
    else if (!tag.text.endsWith('/>')) depth++;
    if (depth === 0) return i;
  }
  return -1;
}

/** The text of a code block: one line per inner div or line break, entities decoded, nothing else read. */
function codeText(inner: string): string {
  const lines = inner
    .replace(/<div\b[^>]*>\s*<br\s*\/?>\s*<\/div\s*>/gi, '\n')
    .replace(/<br\b[^>]*>/gi, '\n')
    .replace(/<\/(?:div|p)\s*>/gi, '\n');
  return decodeXmlEntities(stripTags(lines)).replace(/\u00a0/g, ' ').replace(/^\n+|\n+$/g, '');
}

function fenced(code: string, indent = ''): string {
  const longest = Math.max(2, ...(code.match(/`+/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(longest + 1);
  return [fence, ...code.split('\n'), fence].map((line) => (line === '' ? indent.trimEnd() : `${indent}${line}`)).join('\n');
}

/** Code blocks (divs styled as one, and pre elements) as fenced blocks, held out of the later steps. */
export function holdCodeBlocks(text: string, held: HeldBlocks): string {
  // A code block is a div styled as one or a pre element: a note with neither keeps its text.
  if (!CODE_BLOCK_STYLE.test(text) && !mayHoldTags(text, PRE_TAG)) return text;
  const tags = scanTags(text, CODE_TAGS);
  const spans: { start: number; end: number; replacement: string }[] = [];
  for (let i = 0; i < tags.length; i++) {
    const tag = tags[i];
    if (tag.closing || (tag.name === 'div' && !CODE_BLOCK_STYLE.test(tag.text))) continue;
    const close = matchingClose(tags, i);
    if (close < 0) continue;
    spans.push({ start: tag.start, end: tags[close].end, replacement: held.hold(fenced(codeText(text.slice(tag.end, tags[close].start)))) });
    i = close;
  }
  return replaceSpans(text, spans);
}

export const ENCRYPTED_TITLE = 'Зашифрованный фрагмент Evernote';

/** Encrypted sections as a warning callout that keeps the hint and the cipher text unchanged. */
export function holdEncrypted(text: string, held: HeldBlocks, hooks: EnmlHooks): string {
  if (!mayHoldTags(text, CRYPT_TAGS)) return text;
  const tags = scanTags(text, CRYPT_TAGS);
  const spans: { start: number; end: number; replacement: string }[] = [];
  for (let i = 0; i < tags.length; i++) {
    const tag = tags[i];
    if (tag.closing) continue;
    const close = tags.findIndex((other, k) => k > i && other.closing);
    if (close < 0) break;
    const hintText = attributeOf(tag.text, 'hint');
    const hint = hintText === null ? '' : decodeXmlEntities(hintText).replace(/\s+/g, ' ').trim();
    const cipher = stripTags(text.slice(tag.end, tags[close].start)).replace(/\s+/g, '');
    hooks.encrypted?.(hint === '' ? null : hint);
    const title = `> [!warning] ${ENCRYPTED_TITLE}${hint === '' ? '' : ` (подсказка: ${hint})`}`;
    spans.push({ start: tag.start, end: tags[close].end, replacement: held.hold(`${title}\n${fenced(cipher, '> ')}`) });
    i = close;
  }
  return replaceSpans(text, spans);
}

const DATA_ADDRESS = /^data:([^;,]*)((?:;[^;,]*)*),(.*)$/s;

/** The bytes and type of a data address, or null when it is not one. */
export function readDataAddress(src: string): { mime: string; data: Uint8Array } | null {
  const match = DATA_ADDRESS.exec(src.trim());
  if (match === null) return null;
  const mime = (match[1] || 'text/plain').toLowerCase();
  if (/;base64/i.test(match[2])) return { mime, data: fromBase64(match[3]) };
  try {
    return { mime, data: new TextEncoder().encode(decodeURIComponent(match[3])) };
  } catch {
    return null;
  }
}

interface ListNode {
  ordered: boolean;
  /** A checklist: its items without a state of their own are open tasks. */
  todo: boolean;
  items: ListItem[];
}

interface ListItem {
  open: Tag;
  parts: string[];
  children: ListNode[];
}

const LIST_TAGS: ReadonlySet<string> = new Set(['ul', 'ol', 'li']);

/** The list opened by tags[at], up to its closing tag: null when it is never closed. */
function readList(text: string, tags: readonly Tag[], at: number): { list: ListNode; next: number; end: number } | null {
  const open = tags[at];
  const list: ListNode = { ordered: open.name === 'ol', todo: /--en-todo\s*:\s*true/i.test(open.text), items: [] };
  let item: ListItem | null = null;
  let from = open.end;
  const take = (until: number) => {
    if (item !== null && until > from) item.parts.push(text.slice(from, until));
  };
  for (let i = at + 1; i < tags.length; i++) {
    const tag = tags[i];
    if (tag.name === 'li') {
      take(tag.start);
      if (tag.closing) item = null;
      else {
        item = { open: tag, parts: [], children: [] };
        list.items.push(item);
      }
      from = tag.end;
      continue;
    }
    if (tag.closing) {
      take(tag.start);
      return { list, next: i + 1, end: tag.end };
    }
    take(tag.start);
    const nested = readList(text, tags, i);
    if (nested === null) return null;
    // A list straight inside a list belongs to the item before it.
    let owner: ListItem | null = item ?? list.items[list.items.length - 1] ?? null;
    if (owner === null) {
      owner = { open: tag, parts: [], children: [] };
      list.items.push(owner);
    }
    owner.children.push(nested.list);
    i = nested.next - 1;
    from = nested.end;
  }
  return null;
}

const TASK_MARK = /^- \[([ xX])\] /;

function renderList(list: ListNode, indent: string, clean: (fragment: string) => string, lines: string[]): void {
  let number = 1;
  for (const item of list.items) {
    let body = clean(item.parts.join('').replace(/<\/(?:div|p)\s*>/gi, '\n'));
    const style = attributeOf(item.open.text, 'style') ?? '';
    const checked = /--en-checked\s*:\s*(true|false)/i.exec(style);
    let task = checked === null ? (list.todo ? ' ' : null) : checked[1].toLowerCase() === 'true' ? 'x' : ' ';
    // A checkbox of the older kind at the start of the item (written by the steps before) is the item's own.
    const mark = TASK_MARK.exec(body);
    if (mark !== null) {
      task = mark[1].toLowerCase();
      body = body.slice(mark[0].length);
    }
    if (body === '' && item.children.length === 0 && task === null) continue;
    const marker = list.ordered ? `${number++}. ` : '- ';
    const continuation = indent + ' '.repeat(marker.length);
    const [first = '', ...rest] = body.split(/\s*\n\s*/);
    lines.push(`${indent}${marker}${task === null ? '' : `[${task}] `}${first}`.trimEnd());
    for (const line of rest) if (line !== '') lines.push(`${continuation}${line}`);
    for (const child of item.children) renderList(child, continuation, clean, lines);
  }
}

/**
 * Lists as Markdown lists: nested lists indented under their item, ordered ones numbered, and
 * checklists with their state (a checked item "- [x] ", an open one "- [ ] "). A list that is
 * never closed is left to the later steps.
 */
export function convertLists(text: string, clean: (fragment: string) => string): string {
  if (!mayHoldTags(text, LIST_TAGS)) return text;
  const tags = scanTags(text, LIST_TAGS);
  const spans: { start: number; end: number; replacement: string }[] = [];
  for (let i = 0; i < tags.length; i++) {
    const tag = tags[i];
    if (tag.closing || tag.name === 'li') continue;
    const read = readList(text, tags, i);
    if (read === null) continue;
    const lines: string[] = [];
    renderList(read.list, '', clean, lines);
    spans.push({ start: tag.start, end: read.end, replacement: `\n\n${lines.join('\n')}\n\n` });
    i = read.next - 1;
  }
  return replaceSpans(text, spans);
}
