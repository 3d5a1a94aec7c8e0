/** Entities and elements of the XML text of an Evernote export. */

const DECIMAL_REFERENCE = /&#(\d+);/g;

/**
 * "&lt;", "&gt;", "&quot;", "&apos;", decimal character references, "&nbsp;" and last "&amp;", in
 * this order (so "&amp;lt;" gives "&lt;"). Hexadecimal references, and decimal ones past the last
 * code point, stay as written.
 */
export function decodeXmlEntities(text: string): string {
  if (!text.includes('&')) return text;
  return text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(DECIMAL_REFERENCE, (whole, digits: string) => {
      const code = Number(digits);
      return code <= 0x10ffff ? String.fromCodePoint(code) : whole;
    })
    .replace(/&nbsp;/g, ' ')
    .replace(/&amp;/g, '&');
}

/** Where an element's content lies in a text. */
export interface ElementSpan {
  /** Start of the opening tag. */
  start: number;
  contentStart: number;
  contentEnd: number;
  /** Just after the closing tag. */
  end: number;
}

function closingTagAt(text: string, name: string, from: number): { start: number; end: number } | null {
  const needle = `</${name}`;
  for (let at = text.indexOf(needle, from); at >= 0; at = text.indexOf(needle, at + 1)) {
    let i = at + needle.length;
    while (i < text.length && /\s/.test(text[i])) i++;
    if (text[i] === '>') return { start: at, end: i + 1 };
  }
  return null;
}

/**
 * The first element of the name at or after `from` (letter case matters): an opening tag with any
 * attributes, up to the nearest closing tag of the name. With `bare`, the opening tag must be
 * exactly "<name>".
 */
export function findElement(text: string, name: string, from = 0, bare = false): ElementSpan | null {
  const needle = `<${name}`;
  for (let at = text.indexOf(needle, from); at >= 0; at = text.indexOf(needle, at + 1)) {
    const next = text[at + needle.length];
    let contentStart: number;
    if (next === '>') contentStart = at + needle.length + 1;
    else if (!bare && next !== undefined && /[\s/]/.test(next)) {
      const gt = text.indexOf('>', at + needle.length);
      if (gt < 0) return null;
      // "<name/>" is an element without content.
      if (text[gt - 1] === '/') return { start: at, contentStart: gt + 1, contentEnd: gt + 1, end: gt + 1 };
      contentStart = gt + 1;
    } else continue;
    const close = closingTagAt(text, name, contentStart);
    if (close === null) return null;
    return { start: at, contentStart, contentEnd: close.start, end: close.end };
  }
  return null;
}

/** The trimmed content of the first element of the name, or null when there is none. */
export function enexElementText(text: string, name: string): string | null {
  const span = findElement(text, name);
  return span === null ? null : text.slice(span.contentStart, span.contentEnd).trim();
}

/** Every element of the name whose opening tag is exactly "<name>", in order. */
export function bareElementTexts(text: string, name: string): string[] {
  const out: string[] = [];
  for (let span = findElement(text, name, 0, true); span !== null; span = findElement(text, name, span.end, true)) {
    out.push(text.slice(span.contentStart, span.contentEnd));
  }
  return out;
}
