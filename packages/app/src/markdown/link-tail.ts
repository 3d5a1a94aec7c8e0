/** The part of a Markdown link after "](": its destination, an optional title and the ")". */

/** Parentheses nested deeper than this inside a destination end the link attempt. */
const MAX_PAREN_DEPTH = 32;

const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;

function isSpaceOrTab(code: number): boolean {
  return code === 0x20 || code === 0x09;
}

/** Blanks, tabs and at most one line break. */
function skipSpace(text: string, at: number): number {
  let i = at;
  let breaks = 0;
  for (; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (isSpaceOrTab(c)) continue;
    if (c === 0x0a && breaks === 0) {
      breaks++;
      continue;
    }
    break;
  }
  return i;
}

/**
 * Reads from p (just after "]("): a destination in angle brackets, or a run without blanks or
 * control characters whose parentheses balance (backslash escapes kept as written), then an
 * optional title in double quotes, single quotes or parentheses, then ")". The destination is
 * answered as written; null when the text there is no link tail.
 */
export function readLinkTail(text: string, p: number): { destination: string; end: number } | null {
  let i = skipSpace(text, p);
  let destination: string;
  if (text.charCodeAt(i) === 0x3c) {
    let k = i + 1;
    for (; k < text.length; k++) {
      const c = text.charCodeAt(k);
      if (c === 0x5c && k + 1 < text.length && ASCII_PUNCTUATION.test(text[k + 1])) {
        k++;
        continue;
      }
      if (c === 0x3e || c === 0x3c || c === 0x0a) break;
    }
    if (text.charCodeAt(k) !== 0x3e) return null;
    destination = text.slice(i + 1, k);
    i = k + 1;
  } else {
    const start = i;
    let depth = 0;
    for (; i < text.length; i++) {
      const c = text.charCodeAt(i);
      if (c === 0x5c && i + 1 < text.length && ASCII_PUNCTUATION.test(text[i + 1])) {
        i++;
        continue;
      }
      if (c <= 0x20 || c === 0x7f) break;
      if (c === 0x28) {
        if (++depth > MAX_PAREN_DEPTH) return null;
      } else if (c === 0x29) {
        if (depth === 0) break;
        depth--;
      }
    }
    if (depth !== 0) return null;
    destination = text.slice(start, i);
  }
  const afterDestination = i;
  i = skipSpace(text, i);
  const open = text.charCodeAt(i);
  if (i > afterDestination && (open === 0x22 || open === 0x27 || open === 0x28)) {
    const close = open === 0x28 ? 0x29 : open;
    let k = i + 1;
    for (; k < text.length; k++) {
      const c = text.charCodeAt(k);
      if (c === 0x5c) {
        k++;
        continue;
      }
      if (c === close || (open === 0x28 && c === 0x28)) break;
    }
    if (text.charCodeAt(k) !== close) return null;
    i = skipSpace(text, k + 1);
  }
  if (text.charCodeAt(i) !== 0x29) return null;
  return { destination, end: i + 1 };
}
