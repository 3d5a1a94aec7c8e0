import type { MarkdownConfig } from '@lezer/markdown';

const HASH = 35;

/** Characters that may stand right before a tag's "#" besides whitespace. */
const OPENERS = new Set(['(', '[', '{', '<', '"', "'", '«', '—', '–', '-']);
const FIRST = /^[\p{L}_]/u;
const NAME = /^[\p{L}\p{N}_/-]+/u;

/** "#name": a tag. Letters or "_" first; then letters, digits, "_", "/" and "-", never ending in "/" or "-". */
export const tagSyntax: MarkdownConfig = {
  defineNodes: [{ name: 'PTag' }, { name: 'PTagMark' }],
  parseInline: [
    {
      name: 'PTag',
      parse(cx, next, pos) {
        if (next !== HASH) return -1;
        if (pos > cx.offset) {
          const before = cx.slice(pos - 1, pos);
          if (!/\s/.test(before) && !OPENERS.has(before)) return -1;
        }
        const rest = cx.slice(pos + 1, cx.end);
        if (!FIRST.test(rest)) return -1;
        const name = NAME.exec(rest)![0].replace(/[/-]+$/, '');
        const end = pos + 1 + name.length;
        return cx.addElement(cx.elt('PTag', pos, end, [cx.elt('PTagMark', pos, pos + 1)]));
      },
    },
  ],
};
