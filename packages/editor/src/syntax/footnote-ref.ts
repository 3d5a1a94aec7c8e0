import type { MarkdownConfig } from '@lezer/markdown';

const BRACKET_OPEN = 91;
const BRACKET_CLOSE = 93;
const CARET = 94;

/** "[^label]": a reference to a footnote, whether or not its definition exists. */
export const footnoteRefSyntax: MarkdownConfig = {
  defineNodes: [{ name: 'PFootnoteRef' }, { name: 'PFootnoteMark' }],
  parseInline: [
    {
      name: 'PFootnoteRef',
      parse(cx, next, pos) {
        if (next !== BRACKET_OPEN || cx.char(pos + 1) !== CARET) return -1;
        const start = pos + 2;
        for (let at = start; at < cx.end; at++) {
          const ch = cx.char(at);
          if (ch === BRACKET_OPEN) return -1;
          if (ch === BRACKET_CLOSE) {
            if (at === start) return -1;
            return cx.addElement(
              cx.elt('PFootnoteRef', pos, at + 1, [cx.elt('PFootnoteMark', pos, start), cx.elt('PFootnoteMark', at, at + 1)]),
            );
          }
        }
        return -1;
      },
      before: 'Link',
    },
  ],
};
