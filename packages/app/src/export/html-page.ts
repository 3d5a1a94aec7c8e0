/** A note as one standalone HTML page: no scripts, its own inline style, the body as HTML. */
import { parseBlockMarkdown, type MarkdownBlock, type MarkdownInline, type MarkdownListItem } from '../markdown';
import { splitFrontmatter } from '../model';
import { escapeHtml } from './escape';
import { exportStylesheet } from './page-style';
import { safeImageSrc, safeLinkHref } from './safe-urls';

export interface HtmlPageOptions {
  /** Show the date line (default true). */
  meta?: boolean;
  /** Locale of the date line (default "ru-RU"). */
  locale?: string;
}

/** What the page reads of a note. */
export interface PageNote {
  title: string;
  body: string;
  updatedAt: number;
}

function renderInline(nodes: readonly MarkdownInline[]): string {
  let out = '';
  for (const node of nodes) out += renderInlineNode(node);
  return out;
}

function renderInlineNode(node: MarkdownInline): string {
  switch (node.type) {
    case 'text':
      return escapeHtml(node.text);
    case 'strong':
    case 'em':
    case 'mark':
      return `<${node.type}>${renderInline(node.children)}</${node.type}>`;
    case 'strike':
      return `<s>${renderInline(node.children)}</s>`;
    case 'code':
      return `<code>${escapeHtml(node.text)}</code>`;
    case 'link': {
      const href = safeLinkHref(node.href);
      const children = renderInline(node.children);
      return href === '' ? children : `<a href="${escapeHtml(href)}">${children}</a>`;
    }
    case 'wiki': {
      const shown = escapeHtml(node.label !== '' ? node.label : node.target);
      const target = safeLinkHref(node.target);
      return target === ''
        ? `<span class="wiki">${shown}</span>`
        : `<a class="wiki" href="${escapeHtml(target)}.html">${shown}</a>`;
    }
    case 'image': {
      const src = safeImageSrc(node.src);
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

function renderItem(item: MarkdownListItem): string {
  const inline = renderInline(item.inline);
  if (item.checked === null) return `<li>${inline}</li>`;
  const box = item.checked ? '<input type="checkbox" disabled checked>' : '<input type="checkbox" disabled>';
  return `<li class="task">${box} ${inline}</li>`;
}

function renderRow(cells: readonly MarkdownInline[][], tag: 'th' | 'td'): string {
  return `<tr>${cells.map((cell) => `<${tag}>${renderInline(cell)}</${tag}>`).join('')}</tr>`;
}

function renderBlock(block: MarkdownBlock): string {
  switch (block.type) {
    case 'heading':
      return `<h${block.level}>${renderInline(block.inline)}</h${block.level}>`;
    case 'paragraph':
      return `<p>${renderInline(block.inline)}</p>`;
    case 'code': {
      const lang = block.lang === '' ? '' : ` data-lang="${escapeHtml(block.lang)}"`;
      return `<pre${lang}><code>${escapeHtml(block.text)}</code></pre>`;
    }
    case 'quote':
      return `<blockquote>${renderBlocks(block.blocks)}</blockquote>`;
    case 'hr':
      return '<hr>';
    case 'list': {
      // Item levels are not drawn: indented items sit in the same flat list.
      const tag = block.ordered ? 'ol' : 'ul';
      return `<${tag}>${block.items.map(renderItem).join('')}</${tag}>`;
    }
    case 'table': {
      const head = `<thead>${renderRow(block.header, 'th')}</thead>`;
      const body = `<tbody>${block.rows.map((row) => renderRow(row, 'td')).join('')}</tbody>`;
      return `<table>${head}${body}</table>`;
    }
    case 'footnoteDef':
      return `<p class="footnote"><sup>${escapeHtml(block.label)}</sup> ${renderInline(block.inline)}</p>`;
  }
}

function renderBlocks(blocks: readonly MarkdownBlock[]): string {
  return blocks.map(renderBlock).join('\n');
}

/** The note's body without its front matter, as HTML blocks one a line. */
function renderHtmlBody(body: string): string {
  return renderBlocks(parseBlockMarkdown(splitFrontmatter(body).body));
}

/** The date in the locale's long form (numeric year, month name, numeric day), local time. */
function dateLine(updatedAt: number, locale: string): string {
  const date = new Intl.DateTimeFormat(locale, { year: 'numeric', month: 'long', day: 'numeric' }).format(updatedAt);
  return `<div class="meta">${escapeHtml(date)}</div>`;
}

export function renderHtmlPage(note: PageNote, options: HtmlPageOptions = {}): string {
  const meta = options.meta ?? true;
  const locale = options.locale ?? 'ru-RU';
  return [
    '<!doctype html>',
    '<html lang="ru">',
    '<head>',
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    `<title>${escapeHtml(note.title)}</title>`,
    `<style>${exportStylesheet}</style>`,
    '</head>',
    '<body>',
    '<main>',
    meta ? dateLine(note.updatedAt, locale) : '',
    renderHtmlBody(note.body),
    '</main>',
    '</body>',
    '</html>',
  ].join('\n');
}
