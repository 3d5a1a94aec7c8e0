import type { MarkdownConfig } from '@lezer/markdown';

const DOLLAR = 36;

/** "$tex$" inline and "$$tex$$" display math; the tex must not begin or end with whitespace. */
export const mathSyntax: MarkdownConfig = {
  defineNodes: [{ name: 'PMath' }, { name: 'PMathMark' }],
  parseInline: [
    {
      name: 'PMath',
      parse(cx, next, pos) {
        if (next !== DOLLAR) return -1;
        const delimiter = cx.char(pos + 1) === DOLLAR ? '$$' : '$';
        const open = pos + delimiter.length;
        const first = cx.slice(open, open + 1);
        if (first === '' || /\s/.test(first)) return -1;
        const found = cx.slice(open, cx.end).indexOf(delimiter);
        if (found <= 0) return -1;
        const close = open + found;
        if (/\s/.test(cx.slice(close - 1, close))) return -1;
        const end = close + delimiter.length;
        return cx.addElement(cx.elt('PMath', pos, end, [cx.elt('PMathMark', pos, open), cx.elt('PMathMark', close, end)]));
      },
      before: 'Emphasis',
    },
  ],
};
