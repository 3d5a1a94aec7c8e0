/**
 * Clipboard HTML as the notes' Markdown: headings, emphasis, highlight, strike-through, code, lists
 * with task boxes, quotes, links, images and pipe tables. Everything else gives its text. Link and
 * image addresses are kept as written; whether one may be followed is decided where it is opened.
 */

interface Context {
  depth: number;
  raw: boolean;
}

const DROPPED = new Set(['SCRIPT', 'STYLE', 'NOSCRIPT', 'TEMPLATE', 'HEAD']);
const PARAGRAPHS = new Set(['P', 'DIV', 'SECTION', 'ARTICLE', 'ADDRESS', 'ASIDE', 'DL', 'FIGURE', 'FOOTER', 'HEADER', 'MAIN', 'NAV']);
const WRAPS: Record<string, string> = { STRONG: '**', B: '**', EM: '*', I: '*', DEL: '~~', S: '~~', STRIKE: '~~', MARK: '==' };
const BREAKS = '\n\n';
const HEADINGS = '123456';
const TEXT_NODE = 3;
const ELEMENT_NODE = 1;

export function htmlToMarkdown(html: string): string {
  if (html.trim() === '') return '';
  const body = new DOMParser().parseFromString(html, 'text/html').body;
  if (!body) return '';
  return children(body, { depth: 0, raw: false })
    .replace(/[ \t]+\n/g, '\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim();
}

function children(node: Node, context: Context): string {
  let out = '';
  for (let child = node.firstChild; child; child = child.nextSibling) out += convert(child, context);
  return out;
}

function text(value: string, context: Context): string {
  if (context.raw) return value;
  return value.replace(/[ \t\r\n]+/g, ' ').replace(/[\\*[\]`]/g, '\\$&');
}

function convert(node: Node, context: Context): string {
  if (node.nodeType === TEXT_NODE) return text(node.nodeValue ?? '', context);
  if (node.nodeType !== ELEMENT_NODE) return '';
  const element = node as Element;
  const name = element.tagName.toUpperCase();
  if (DROPPED.has(name)) return '';
  const inner = () => children(element, context).trim();
  const wrap = WRAPS[name];
  if (wrap) {
    const content = inner();
    return content ? wrap + content + wrap : '';
  }
  const level = name.length === 2 && name[0] === 'H' ? HEADINGS.indexOf(name[1]!) + 1 : 0;
  if (level > 0) return `${BREAKS}${'#'.repeat(level)} ${inner()}${BREAKS}`;
  if (PARAGRAPHS.has(name)) return BREAKS + inner() + BREAKS;
  switch (name) {
    case 'BR':
      return '  \n';
    case 'HR':
      return `${BREAKS}---${BREAKS}`;
    case 'CODE': {
      const raw = children(element, { ...context, raw: true });
      if (element.parentElement?.tagName.toUpperCase() === 'PRE') return raw;
      const content = raw.trim();
      return content ? `\`${content}\`` : '';
    }
    case 'PRE': {
      const code = element.querySelector('code');
      const language = /(?:^|\s)language-([\w+-]+)/.exec(code?.getAttribute('class') ?? '')?.[1] ?? '';
      const body = children(element, { ...context, raw: true }).replace(/[\r\n]+$/, '');
      return `${BREAKS}\`\`\`${language}\n${body}\n\`\`\`${BREAKS}`;
    }
    case 'BLOCKQUOTE': {
      const lines = inner()
        .split('\n')
        .map((line) => `> ${line}`.replace(/\s+$/, ''));
      return BREAKS + lines.join('\n') + BREAKS;
    }
    case 'UL':
    case 'OL':
      return `\n${list(element, name === 'OL', context)}\n`;
    case 'LI':
      return `\n- ${inner()}\n`;
    case 'A': {
      const href = element.getAttribute('href');
      const content = inner();
      if (href === null) return content;
      return content ? `[${content}](${href})` : `<${href}>`;
    }
    case 'IMG': {
      const src = element.getAttribute('src');
      return src === null ? '' : `![${element.getAttribute('alt') ?? ''}](${src})`;
    }
    case 'TABLE':
      return table(element);
    case 'INPUT':
      return '';
    default:
      return children(element, context);
  }
}

function checkbox(item: Element): string {
  for (let child = item.firstElementChild; child; child = child.nextElementSibling) {
    if (child.tagName.toUpperCase() === 'INPUT' && child.getAttribute('type')?.toLowerCase() === 'checkbox') {
      return child.hasAttribute('checked') ? '[x] ' : '[ ] ';
    }
  }
  return '';
}

function list(element: Element, ordered: boolean, context: Context): string {
  const indent = '  '.repeat(context.depth);
  let out = '';
  let count = 0;
  for (let item = element.firstElementChild; item; item = item.nextElementSibling) {
    if (item.tagName.toUpperCase() !== 'LI') continue;
    count += 1;
    const content = children(item, { depth: context.depth + 1, raw: false }).trim();
    const marker = ordered ? `${count}. ` : '- ';
    out += `${indent}${marker}${checkbox(item)}${content}\n`;
  }
  return out;
}

function table(element: Element): string {
  const rows: string[][] = [];
  for (const row of Array.from(element.querySelectorAll('tr'))) {
    const cells = Array.from(row.children)
      .filter((cell) => /^T[DH]$/.test(cell.tagName.toUpperCase()))
      .map((cell) =>
        children(cell, { depth: 0, raw: false })
          .replace(/\s+/g, ' ')
          .trim()
          .replace(/\|/g, '\\|'),
      );
    if (cells.length > 0) rows.push(cells);
  }
  if (rows.length === 0) return '';
  const columns = Math.max(...rows.map((cells) => cells.length));
  const line = (cells: readonly string[]) =>
    `| ${Array.from({ length: columns }, (_, i) => cells[i] ?? '').join(' | ')} |`;
  const lines = [line(rows[0]!), line(Array.from({ length: columns }, () => '---')), ...rows.slice(1).map(line)];
  return `\n${lines.join('\n')}${BREAKS}`;
}
