/** A note as a minimal word-processing package (transitional WordprocessingML), zipped. */
import { nestListItems, parseBlockMarkdown, type MarkdownAlign, type MarkdownBlock, type MarkdownInline } from '../markdown';
import { splitFrontmatter, splitTitle } from '../model';
import {
  BULLET_NUM_ID,
  FIRST_LIST_NUM_ID,
  MAX_LIST_LEVEL,
  type NumberedList,
  WORD_NS,
  contentTypesXml,
  documentRelsXml,
  fontsXml,
  numberingXml,
  packageRelsXml,
  stylesXml,
  xmlPart,
} from './docx-parts';
import { escapeXmlText } from './escape';
import { zipEntries } from './zip';

interface RunFlags {
  code?: boolean;
  bold?: boolean;
  italic?: boolean;
  strike?: boolean;
  link?: boolean;
  mark?: boolean;
}

const BORDER = 'w:color="D9D5CB"';
const QUOTE_PROPS = `<w:pPr><w:pBdr><w:left w:val="single" w:sz="12" ${BORDER}/></w:pBdr><w:ind w:left="360"/></w:pPr>`;
const CODE_LINE_PROPS = '<w:pPr><w:shd w:val="clear" w:fill="F1EFE9"/></w:pPr>';
const RULE_PARAGRAPH = `<w:p><w:pPr><w:pBdr><w:bottom w:val="single" w:sz="6" ${BORDER}/></w:pBdr></w:pPr></w:p>`;
const TABLE_BORDERS = ['top', 'left', 'bottom', 'right', 'insideH', 'insideV']
  .map((side) => `<w:${side} w:val="single" w:sz="4" ${BORDER}/>`)
  .join('');
const TABLE_PROPS = `<w:tblPr><w:tblW w:w="5000" w:type="pct"/><w:tblBorders>${TABLE_BORDERS}</w:tblBorders></w:tblPr>`;
const CELL_PROPS = '<w:tcPr><w:tcW w:w="0" w:type="auto"/></w:tcPr>';
/** A4 portrait with 2 cm margins; the header, footer and gutter distances the schema requires. */
const SECTION =
  '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>' +
  '<w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/></w:sectPr>';
/** The text width between the margins, in twentieths of a point. */
const TEXT_WIDTH = 11906 - 2 * 1134;

function runProps(flags: RunFlags): string {
  let props = '';
  if (flags.code) props += fontsXml('Consolas');
  if (flags.bold) props += '<w:b/>';
  if (flags.italic) props += '<w:i/>';
  if (flags.strike) props += '<w:strike/>';
  if (flags.link) props += '<w:color w:val="2F6F5E"/>';
  if (flags.mark) props += '<w:highlight w:val="yellow"/>';
  if (flags.link) props += '<w:u w:val="single"/>';
  return props === '' ? '' : `<w:rPr>${props}</w:rPr>`;
}

/** One run of text; nothing for empty text. */
function run(text: string, flags: RunFlags): string {
  const escaped = escapeXmlText(text);
  if (escaped === '') return '';
  return `<w:r>${runProps(flags)}<w:t xml:space="preserve">${escaped}</w:t></w:r>`;
}

function runs(nodes: readonly MarkdownInline[], flags: RunFlags): string {
  let out = '';
  for (const node of nodes) out += inlineRuns(node, flags);
  return out;
}

function inlineRuns(node: MarkdownInline, flags: RunFlags): string {
  switch (node.type) {
    case 'text':
      return run(node.text, flags);
    case 'strong':
      return runs(node.children, { ...flags, bold: true });
    case 'em':
      return runs(node.children, { ...flags, italic: true });
    case 'strike':
      return runs(node.children, { ...flags, strike: true });
    case 'mark':
      return runs(node.children, { ...flags, mark: true });
    case 'code':
      return run(node.text, { ...flags, code: true });
    case 'link':
      // The address itself is not written: the text shows as a link would.
      return runs(node.children, { ...flags, link: true });
    case 'wiki':
      return run(node.label !== '' ? node.label : node.target, { ...flags, link: true });
    case 'image':
      return run(node.alt !== '' ? node.alt : node.src, { ...flags, italic: true });
    case 'footnote':
      return run(`[${node.label}]`, flags);
    case 'break':
      return '<w:r><w:br/></w:r>';
  }
}

function paragraph(props: string, content: string): string {
  return `<w:p>${props}${content}</w:p>`;
}

/** A cell's paragraph properties for its column's alignment. */
function cellProps(align: MarkdownAlign | undefined): string {
  return align === 'right' || align === 'center' ? `<w:pPr><w:jc w:val="${align}"/></w:pPr>` : '';
}

function tableXml(block: Extract<MarkdownBlock, { type: 'table' }>): string {
  const columns = block.rows.reduce((most, row) => Math.max(most, row.length), block.header.length);
  const width = Math.floor(TEXT_WIDTH / columns);
  const grid = `<w:tblGrid>${`<w:gridCol w:w="${width}"/>`.repeat(columns)}</w:tblGrid>`;
  const align = block.align ?? [];
  const row = (cells: readonly MarkdownInline[][], flags: RunFlags) =>
    `<w:tr>${cells.map((cell, i) => `<w:tc>${CELL_PROPS}${paragraph(cellProps(align[i]), runs(cell, flags))}</w:tc>`).join('')}</w:tr>`;
  // Rows keep their own number of cells; short ones are not padded.
  return `<w:tbl>${TABLE_PROPS}${grid}${row(block.header, { bold: true })}${block.rows.map((r) => row(r, {})).join('')}</w:tbl>`;
}

/** Writes the body blocks, giving each numbered list a numbering instance of its own. */
class DocumentWriter {
  readonly lists: NumberedList[] = [];

  blocks(blocks: readonly MarkdownBlock[], inQuote: boolean): string {
    return blocks.map((block) => this.block(block, inQuote)).join('');
  }

  private list(block: Extract<MarkdownBlock, { type: 'list' }>): string {
    const nested = nestListItems(block.ordered, block.items);
    const numIds = nested.runs.map((run) => {
      if (!run.ordered) return BULLET_NUM_ID;
      const level = Math.min(run.depth, MAX_LIST_LEVEL);
      this.lists.push({ level, start: run.start });
      return FIRST_LIST_NUM_ID + this.lists.length - 1;
    });
    return nested.items
      .map(({ item, depth, run: index }) => {
        const level = Math.min(depth, MAX_LIST_LEVEL);
        const props = `<w:pPr><w:numPr><w:ilvl w:val="${level}"/><w:numId w:val="${numIds[index]}"/></w:numPr></w:pPr>`;
        const box = item.checked === null ? '' : run(item.checked ? '☑ ' : '☐ ', {});
        return paragraph(props, box + runs(item.inline, {}));
      })
      .join('');
  }

  block(block: MarkdownBlock, inQuote: boolean): string {
    switch (block.type) {
      case 'heading':
        return paragraph(`<w:pPr><w:pStyle w:val="Heading${Math.min(block.level, 6)}"/></w:pPr>`, runs(block.inline, {}));
      case 'paragraph':
        return paragraph(inQuote ? QUOTE_PROPS : '', runs(block.inline, {}));
      case 'code':
        return block.text
          .split('\n')
          .map((line) => paragraph(CODE_LINE_PROPS, run(line, { code: true })))
          .join('');
      case 'quote':
        return this.blocks(block.blocks, true);
      case 'hr':
        return RULE_PARAGRAPH;
      case 'list':
        return this.list(block);
      case 'table':
        return tableXml(block);
      case 'footnoteDef':
        return paragraph(QUOTE_PROPS, run(`${block.label}. `, {}) + runs(block.inline, {}));
    }
  }
}

/** What the writer reads of a note. */
export interface DocxNote {
  body: string;
  /** Written as the first heading when the body does not begin with one of its own. */
  title?: string;
}

/** The document part for a note's body (front matter left out) and the numbered lists it holds. */
function documentParts(note: DocxNote): { document: string; lists: NumberedList[] } {
  const { body } = splitFrontmatter(note.body);
  const writer = new DocumentWriter();
  let content = writer.blocks(parseBlockMarkdown(body), false);
  const title = note.title?.trim() ?? '';
  if (title !== '' && splitTitle(body).title === '') {
    content = paragraph('<w:pPr><w:pStyle w:val="Heading1"/></w:pPr>', run(note.title!, {})) + content;
  }
  const document = xmlPart(`<w:document xmlns:w="${WORD_NS}">`, [`<w:body>${content}${SECTION}</w:body>`], '</w:document>');
  return { document, lists: writer.lists };
}

/** The document part for a note's body (front matter left out). */
export function documentXml(body: string): string {
  return documentParts({ body }).document;
}

/**
 * The zipped package of a note: its body, headed by its title when the body has no title line of
 * its own (a heading line at its top is the title).
 */
export function renderDocx(note: DocxNote): Uint8Array {
  const encoder = new TextEncoder();
  const { document, lists } = documentParts(note);
  const parts = new Map<string, Uint8Array>([
    ['[Content_Types].xml', encoder.encode(contentTypesXml)],
    ['_rels/.rels', encoder.encode(packageRelsXml)],
    ['word/document.xml', encoder.encode(document)],
    ['word/_rels/document.xml.rels', encoder.encode(documentRelsXml)],
    ['word/styles.xml', encoder.encode(stylesXml)],
    ['word/numbering.xml', encoder.encode(numberingXml(lists))],
  ]);
  return zipEntries(parts);
}
