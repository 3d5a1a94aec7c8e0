import type { DelimiterType, MarkdownConfig } from '@lezer/markdown';

/** "==" delimiters pair into `PHighlight` the way "~~" pairs into strikethrough. */
const HighlightDelimiter: DelimiterType = { resolve: 'PHighlight', mark: 'PHighlightMark' };

const EQUALS = 61;

/** Punctuation for flanking: ASCII punctuation, "¡" and the general punctuation U+2010–U+2027. */
const PUNCTUATION = /[\u0021-\u002f\u003a-\u0040\u005b-\u0060\u007b-\u007e\u00a1\u2010-\u2027]/;
const isSpace = (ch: string) => ch === '' || /\s/.test(ch);

/** "==" content "==": highlighted text. Only the last two characters of a run of "=" can delimit. */
export const highlightSyntax: MarkdownConfig = {
  defineNodes: [{ name: 'PHighlight' }, { name: 'PHighlightMark' }],
  parseInline: [
    {
      name: 'PHighlight',
      parse(cx, next, pos) {
        if (next !== EQUALS || cx.char(pos + 1) !== EQUALS || cx.char(pos + 2) === EQUALS) return -1;
        const before = cx.slice(pos - 1, pos);
        const after = cx.slice(pos + 2, pos + 3);
        const spaceBefore = isSpace(before);
        const spaceAfter = isSpace(after);
        const punctBefore = PUNCTUATION.test(before);
        const punctAfter = PUNCTUATION.test(after);
        const canOpen = !spaceAfter && (!punctAfter || spaceBefore || punctBefore);
        const canClose = !spaceBefore && (!punctBefore || spaceAfter || punctAfter);
        return cx.addDelimiter(HighlightDelimiter, pos, pos + 2, canOpen, canClose);
      },
      after: 'Emphasis',
    },
  ],
};
