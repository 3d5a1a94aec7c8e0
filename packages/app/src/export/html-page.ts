/** A note as one standalone HTML page: no scripts, its own inline style, the body as HTML. */
import {
  nestListItems,
  parseBlockMarkdown,
  type MarkdownAlign,
  type MarkdownBlock,
  type MarkdownInline,
  type MarkdownListItem,
} from '../markdown';
import { hasUrlScheme, splitFrontmatter, splitTitle } from '../model';
import { escapeHtml } from './escape';
import { exportStylesheet } from './page-style';
import { safeImageSrc, safeLinkHref } from './safe-urls';

export interface HtmlPageOptions {
  /** Show the date line (default true). */
  meta?: boolean;
  /** Locale of the date line and language of the page (default "ru-RU"). */
  locale?: string;
  /**
   * The address to write for a local file the note names (an image source or a link target without a
   * scheme, as written); undefined keeps it as written. Only addresses the page itself is allowed to
   * show pass through: the note's own value is checked before it is looked up.
   */
  localUrl?: (target: string, kind: 'image' | 'link') => string | undefined;
  /** The address a wiki link opens (default: its target and ".html"). */
  wikiHref?: (target: string) => string | undefined;
}

type Urls = Pick<HtmlPageOptions, 'localUrl' | 'wikiHref'>;

/** What the page reads of a note. */
export interface PageNote {
  title: string;
  body: string;
  updatedAt: number;
}

function renderInline(nodes: readonly MarkdownInline[], urls: Urls): string {
  let out = '';
  for (const node of nodes) out += renderInlineNode(node, urls);
  return out;
}

/** A checked value, replaced by the page's own address when it names a local file. */
function localized(value: string, kind: 'image' | 'link', urls: Urls): string {
  if (value === '' || urls.localUrl === undefined || hasUrlScheme(value) || value.startsWith('#') || value.startsWith('//')) return value;
  return urls.localUrl(value, kind) ?? value;
}

function renderInlineNode(node: MarkdownInline, urls: Urls): string {
  switch (node.type) {
    case 'text':
      return escapeHtml(node.text);
    case 'strong':
    case 'em':
    case 'mark':
      return `<${node.type}>${renderInline(node.children, urls)}</${node.type}>`;
    case 'strike':
      return `<s>${renderInline(node.children, urls)}</s>`;
    case 'code':
      return `<code>${escapeHtml(node.text)}</code>`;
    case 'link': {
      const href = localized(safeLinkHref(node.href), 'link', urls);
      const children = renderInline(node.children, urls);
      return href === '' ? children : `<a href="${escapeHtml(href)}">${children}</a>`;
    }
    case 'wiki': {
      const shown = escapeHtml(node.label !== '' ? node.label : node.target);
      const target = safeLinkHref(node.target);
      if (target === '') return `<span class="wiki">${shown}</span>`;
      const href = urls.wikiHref?.(target) ?? `${target}.html`;
      return `<a class="wiki" href="${escapeHtml(href)}">${shown}</a>`;
    }
    case 'image': {
      const src = localized(safeImageSrc(node.src), 'image', urls);
      return src === ''
        ? `<span class="image-blocked">${escapeHtml(node.alt)}</span>`
        : `<img src="${escapeHtml(src)}" alt="${escapeHtml(node.alt)}">`;
    }
    case 'footnote':
      return `<sup class="fn">${escapeHtml(node.label)}</sup>`;
    case 'break':
      return '<br>';
  }
}

function renderItem(item: MarkdownListItem, urls: Urls): string {
  const inline = renderInline(item.inline, urls);
  if (item.checked === null) return `<li>${inline}`;
  const box = item.checked ? '<input type="checkbox" disabled checked>' : '<input type="checkbox" disabled>';
  return `<li class="task">${box} ${inline}`;
}

/** The list with its nested lists inside the items they follow; a numbered list keeps its first number. */
function renderList(block: Extract<MarkdownBlock, { type: 'list' }>, urls: Urls): string {
  const { items, runs } = nestListItems(block.ordered, block.items);
  const openTag = (run: number) => {
    const { ordered, start } = runs[run];
    return ordered ? (start === 1 ? '<ol>' : `<ol start="${start}">`) : '<ul>';
  };
  const closeTag = (run: number) => (runs[run].ordered ? '</ol>' : '</ul>');
  let out = '';
  const open: number[] = [];
  for (const { item, depth, run } of items) {
    if (open.length === 0 || depth >= open.length) {
      out += openTag(run);
      open.push(run);
    } else {
      out += '</li>';
      while (open.length > depth + 1) out += `${closeTag(open.pop()!)}</li>`;
      if (open[open.length - 1] !== run) {
        out += closeTag(open.pop()!) + openTag(run);
        open.push(run);
      }
    }
    out += renderItem(item, urls);
  }
  while (open.length > 0) out += `</li>${closeTag(open.pop()!)}`;
  return out;
}

function alignAttribute(align: MarkdownAlign | undefined): string {
  return align === 'right' || align === 'center' ? ` style="text-align: ${align}"` : '';
}

function renderRow(cells: readonly MarkdownInline[][], tag: 'th' | 'td', align: readonly MarkdownAlign[], urls: Urls): string {
  return `<tr>${cells.map((cell, i) => `<${tag}${alignAttribute(align[i])}>${renderInline(cell, urls)}</${tag}>`).join('')}</tr>`;
}

function renderBlock(block: MarkdownBlock, urls: Urls): string {
  switch (block.type) {
    case 'heading':
      return `<h${block.level}>${renderInline(block.inline, urls)}</h${block.level}>`;
    case 'paragraph':
      return `<p>${renderInline(block.inline, urls)}</p>`;
    case 'code': {
      const lang = block.lang === '' ? '' : ` data-lang="${escapeHtml(block.lang)}"`;
      return `<pre${lang}><code>${escapeHtml(block.text)}</code></pre>`;
    }
    case 'quote':
      return `<blockquote>${renderBlocks(block.blocks, urls)}</blockquote>`;
    case 'hr':
      return '<hr>';
    case 'list':
      return renderList(block, urls);
    case 'table': {
      const align = block.align ?? [];
      const head = `<thead>${renderRow(block.header, 'th', align, urls)}</thead>`;
      const body = `<tbody>${block.rows.map((row) => renderRow(row, 'td', align, urls)).join('')}</tbody>`;
      return `<table>${head}${body}</table>`;
    }
    case 'footnoteDef':
      return `<p class="footnote"><sup>${escapeHtml(block.label)}</sup> ${renderInline(block.inline, urls)}</p>`;
  }
}

function renderBlocks(blocks: readonly MarkdownBlock[], urls: Urls): string {
  return blocks.map((block) => renderBlock(block, urls)).join('\n');
}

/**
 * The note's body without its front matter, as HTML blocks one a line. A note whose title comes
 * from elsewhere than a heading at its top (its file name, its front matter) gets it as that heading.
 */
function renderHtmlBody(note: PageNote, urls: Urls): string {
  const { body } = splitFrontmatter(note.body);
  const blocks = renderBlocks(parseBlockMarkdown(body), urls);
  if (note.title.trim() === '' || splitTitle(body).title !== '') return blocks;
  const heading = `<h1>${escapeHtml(note.title)}</h1>`;
  return blocks === '' ? heading : `${heading}\n${blocks}`;
}

/** The date in the locale's long form (numeric year, month name, numeric day), local time. */
function dateLine(updatedAt: number, locale: string): string {
  const date = new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'long', day: 'numeric' }).format(updatedAt);
  return `<div class="meta">${escapeHtml(date)}</div>`;
}

/** The language of a locale tag ("en-US" gives "en"); "ru" for anything that is no tag. */
export function pageLanguage(locale: string): string {
  const match = /^([A-Za-z]{2,3})(?:[-_][A-Za-z0-9]{1,8})*$/.exec(locale);
  return match === null ? 'ru' : match[1].toLowerCase();
}

export function renderHtmlPage(note: PageNote, options: HtmlPageOptions = {}): string {
  const meta = options.meta ?? true;
  const locale = options.locale ?? 'ru-RU';
  return [
    '<!doctype html>',
    `<html lang="${pageLanguage(locale)}">`,
    '<head>',
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeHtml(note.title)}</title>`,
    `<style>${exportStylesheet}</style>`,
    '</head>',
    '<body>',
    '<main>',
    meta ? dateLine(note.updatedAt, locale) : '',
    renderHtmlBody(note, options),
    '</main>',
    '</body>',
    '</html>',
  ].join('\n');
}
