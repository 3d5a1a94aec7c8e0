import { ensureSyntaxTree, syntaxTree } from '@codemirror/language';
import type { EditorState } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';

/** "![alt](destination …)": the alt and the destination of one image reference. */
const IMAGE = /!\[([^\]]*)\]\(([^)\s]*)[^)]*\)/g;
const WIDTH_SUFFIX = /\|\d{1,4}$/;

/** The ranges of fenced and indented code blocks in the note. */
function codeBlocks(state: EditorState): Array<{ from: number; to: number }> {
  const tree = ensureSyntaxTree(state, state.doc.length, 200) ?? syntaxTree(state);
  const out: Array<{ from: number; to: number }> = [];
  tree.iterate({
    enter(node) {
      if (node.name === 'FencedCode' || node.name === 'CodeBlock') {
        out.push({ from: node.from, to: node.to });
        return false;
      }
      return undefined;
    },
  });
  return out;
}

/**
 * Makes every image of `path` in the note show at `width` CSS pixels: the width goes into the alt text
 * as "|" and the number, replacing a width already there; a null width takes it out (the image's own size). Images in code are left alone. All changes
 * are one undo step; with nothing to change nothing happens.
 */
export function setImageWidthInText(view: EditorView, path: string, width: number | null): void {
  const { state } = view;
  const text = state.doc.toString();
  const code = codeBlocks(state);
  const changes: Array<{ from: number; to: number; insert: string }> = [];
  for (const match of text.matchAll(IMAGE)) {
    const [whole, alt, destination] = match;
    const bare = destination.startsWith('<') && destination.endsWith('>') ? destination.slice(1, -1) : destination;
    if (bare !== path) continue;
    const start = match.index;
    const lineFrom = state.doc.lineAt(start).from;
    const lineTo = state.doc.lineAt(start + whole.length).to;
    if (code.some((block) => block.from <= lineTo && block.to >= lineFrom)) continue;
    const bareAlt = alt.replace(WIDTH_SUFFIX, '');
    const next = width === null ? bareAlt : `${bareAlt}|${width}`;
    if (next !== alt) changes.push({ from: start + 2, to: start + 2 + alt.length, insert: next });
  }
  if (changes.length > 0) view.dispatch({ changes, userEvent: 'input.format' });
}
