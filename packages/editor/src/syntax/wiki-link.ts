import type { MarkdownConfig } from '@lezer/markdown';

const BRACKET_OPEN = 91;
const BRACKET_CLOSE = 93;
const PIPE = 124;

/** "[[target|alias]]": a link to another note by its title, with an optional shown text. */
export const wikiLinkSyntax: MarkdownConfig = {
  defineNodes: [{ name: 'PWikiLink' }, { name: 'PWikiMark' }, { name: 'PWikiTarget' }, { name: 'PWikiAlias' }],
  parseInline: [
    {
      name: 'PWikiLink',
      parse(cx, next, pos) {
        if (next !== BRACKET_OPEN || cx.char(pos + 1) !== BRACKET_OPEN) return -1;
        const start = pos + 2;
        let close = -1;
        for (let at = start; at < cx.end - 1; at++) {
          const ch = cx.char(at);
          if (ch === BRACKET_OPEN && cx.char(at + 1) === BRACKET_OPEN) return -1;
          if (ch === BRACKET_CLOSE && cx.char(at + 1) === BRACKET_CLOSE) {
            close = at;
            break;
          }
        }
        if (close < 0) return -1;
        const children = [cx.elt('PWikiMark', pos, start)];
        let pipe = -1;
        for (let at = start; at < close; at++) {
          if (cx.char(at) === PIPE) {
            pipe = at;
            break;
          }
        }
        if (pipe < 0) {
          if (close > start) children.push(cx.elt('PWikiTarget', start, close));
        } else {
          if (pipe > start) children.push(cx.elt('PWikiTarget', start, pipe));
          children.push(cx.elt('PWikiMark', pipe, pipe + 1));
          if (close > pipe + 1) children.push(cx.elt('PWikiAlias', pipe + 1, close));
        }
        children.push(cx.elt('PWikiMark', close, close + 2));
        return cx.addElement(cx.elt('PWikiLink', pos, close + 2, children));
      },
      before: 'Link',
    },
  ],
};
