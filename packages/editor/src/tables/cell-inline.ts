/** The small inline renderer of the table view's cells: emphasis, code, links and line breaks. */
export interface TableCellSegment {
  text: string;
  bold?: true;
  italic?: true;
  strike?: true;
  highlight?: true;
  link?: true;
  code?: true;
  br?: true;
}

type Mark = 'bold' | 'italic' | 'strike' | 'highlight';
const TOKENS: readonly [string, Mark][] = [
  ['**', 'bold'],
  ['__', 'bold'],
  ['~~', 'strike'],
  ['==', 'highlight'],
  ['*', 'italic'],
  ['_', 'italic'],
];
const BR = /^<br\s*\/?>/i;
const WIKI = /^\[\[([^\]]+)\]\]/;
const LINK = /^\[([^\]]*)\]\([^\s)]+(?:\s+"[^"]*")?\)/;
const WORD = /[\p{L}\p{N}_]/u;

export function parseCellInline(text: string, depth = 0): TableCellSegment[] {
  const out: TableCellSegment[] = [];
  const open = new Set<Mark>();
  let buffer = '';
  const marks = (): Omit<TableCellSegment, 'text'> => {
    const m: Omit<TableCellSegment, 'text'> = {};
    for (const mark of open) m[mark] = true;
    return m;
  };
  const flush = () => {
    if (buffer !== '') out.push({ text: buffer, ...marks() });
    buffer = '';
  };
  let i = 0;
  while (i < text.length) {
    const ch = text[i]!;
    const rest = text.slice(i);
    if (ch === '\\' && i + 1 < text.length) {
      buffer += text[i + 1];
      i += 2;
      continue;
    }
    if (ch === '`') {
      const close = text.indexOf('`', i + 1);
      if (close > i) {
        flush();
        out.push({ text: text.slice(i + 1, close), ...marks(), code: true });
        i = close + 1;
        continue;
      }
    }
    const br = BR.exec(rest);
    if (br) {
      flush();
      out.push({ text: '', br: true });
      i += br[0].length;
      continue;
    }
    if (ch === '[' && depth < 3) {
      const wiki = WIKI.exec(rest);
      if (wiki) {
        flush();
        const inner = wiki[1]!;
        out.push({ text: inner.slice(inner.lastIndexOf('|') + 1).trim(), ...marks(), link: true });
        i += wiki[0].length;
        continue;
      }
      const link = LINK.exec(rest);
      if (link) {
        flush();
        const added = marks();
        for (const seg of parseCellInline(link[1]!, depth + 1)) out.push(seg.br ? seg : { ...added, ...seg, link: true });
        i += link[0].length;
        continue;
      }
    }
    const token = TOKENS.find(([t]) => rest.startsWith(t));
    if (token) {
      const [t, mark] = token;
      const before = text[i - 1];
      const after = text[i + t.length];
      const underscore = t[0] === '_';
      if (open.has(mark)) {
        if (before !== undefined && !/\s/.test(before) && !(underscore && after !== undefined && WORD.test(after))) {
          flush();
          open.delete(mark);
          i += t.length;
          continue;
        }
      } else if (
        text.indexOf(t, i + t.length) >= 0 &&
        after !== undefined &&
        !/\s/.test(after) &&
        !(underscore && before !== undefined && WORD.test(before))
      ) {
        flush();
        open.add(mark);
        i += t.length;
        continue;
      }
    }
    buffer += ch;
    i++;
  }
  flush();
  return out;
}

const CLASSES: readonly [keyof TableCellSegment, string][] = [
  ['bold', 'cm-p-strong'],
  ['italic', 'cm-p-em'],
  ['strike', 'cm-p-strike'],
  ['highlight', 'cm-p-highlight'],
  ['link', 'cm-p-link'],
  ['code', 'cm-p-inline-code'],
];

export function renderCellInline(element: HTMLElement, text: string): void {
  for (const seg of parseCellInline(text, 0)) {
    if (seg.br) {
      element.append(document.createElement('br'));
      continue;
    }
    const classes = CLASSES.filter(([flag]) => seg[flag]).map(([, cls]) => cls);
    if (classes.length === 0) {
      element.append(document.createTextNode(seg.text));
      continue;
    }
    const node = document.createElement(seg.code ? 'code' : 'span');
    node.className = classes.join(' ');
    node.textContent = seg.text;
    element.append(node);
  }
}
