/**
 * The pointer on the live preview: task boxes tick, images select and open, tags, links and wiki
 * links follow (a wiki link to a missing note creates it), and a click below the text lands on a
 * trailing empty line. What a click opens is the host's, through the editor runtime.
 */
import { syntaxTree } from '@codemirror/language';
import { EditorSelection } from '@codemirror/state';
import { EditorView, type Command } from '@codemirror/view';
import type { SyntaxNode } from '@lezer/common';
import { isInertLinkTarget } from './paste/inert-links';
import { selectImage } from './preview';
import { editorRuntime } from './runtime';
import { toggleTaskAt } from './tasks';
import { wikiLinkTarget } from './wiki-target';

function nodeNear(view: EditorView, pos: number, names: readonly string[]): SyntaxNode | null {
  const tree = syntaxTree(view.state);
  for (const side of [1, -1] as const) {
    for (let at: SyntaxNode | null = tree.resolveInner(pos, side); at; at = at.parent) if (names.includes(at.name)) return at;
  }
  return null;
}

/** The destination of a Markdown link: an address in angle brackets, or the run up to a blank or ")". */
export function linkDestination(linkText: string): string {
  const open = linkText.indexOf('](');
  if (open < 0) return '';
  const rest = linkText.slice(open + 2).replace(/^[ \t\n]+/, '');
  if (rest.startsWith('<')) {
    const close = rest.indexOf('>');
    return (close < 0 ? '' : rest.slice(1, close)).trim();
  }
  return (/^[^\s)]*/.exec(rest)?.[0] ?? '').trim();
}

function positionOf(view: EditorView, element: Element): number | null {
  try {
    return view.posAtDOM(element, 0);
  } catch {
    return null;
  }
}

/** The click's action, or null when the click is left to the editor. */
function clickAction(view: EditorView, event: MouseEvent): (() => void) | null {
  const target = event.target;
  if (!(target instanceof Element)) return null;
  const runtime = view.state.facet(editorRuntime);

  const box = target.closest('.cm-p-taskbox, .cm-p-task');
  if (box) {
    const pos = positionOf(view, box);
    if (pos !== null && toggleTaskAt(view, pos)) return () => {};
  }
  if (target.closest('.cm-p-image-grip')) return null;

  const image = target.closest<HTMLElement>('.cm-p-image');
  const src = image?.dataset.pSrc;
  if (image && src) {
    if (event.detail >= 2) return () => runtime.openAttachment(src);
    return () => view.dispatch({ effects: selectImage.of(src) });
  }

  const tag = target.closest('.cm-p-tag');
  if (tag) {
    const pos = positionOf(view, tag);
    const node = pos === null ? null : nodeNear(view, pos, ['PTag']);
    const text = (node ? view.state.doc.sliceString(node.from, node.to) : (tag.textContent ?? '')).replace(/^#/, '');
    return text ? () => runtime.openTag(text) : null;
  }

  const link = target.closest('.cm-p-link');
  if (link) {
    const pos = positionOf(view, link);
    const node = pos === null ? null : nodeNear(view, pos, ['Link', 'Autolink']);
    if (!node) return null;
    const text = view.state.doc.sliceString(node.from, node.to);
    const destination = node.name === 'Autolink' ? text.replace(/^<|>$/g, '').trim() : linkDestination(text);
    return destination && !isInertLinkTarget(destination) ? () => runtime.openAttachment(destination) : null;
  }

  const wiki = target.closest('.cm-p-wiki');
  if (wiki) {
    const pos = positionOf(view, wiki);
    const node = pos === null ? null : nodeNear(view, pos, ['PWikiLink']);
    if (!node) return null;
    const { title } = wikiLinkTarget(view.state.doc.sliceString(node.from, node.to));
    if (!title) return null;
    const aside = event.ctrlKey || event.metaKey;
    return () => (runtime.wikiExists(title) ? runtime.openWikiLink(title, aside ? 'aside' : 'same') : runtime.createNote(title));
  }
  return null;
}

/** Clicks on the drawn parts of the preview; each one handled is consumed. */
export const previewClickHandler = EditorView.domEventHandlers({
  mousedown(event, view) {
    const action = clickAction(view, event);
    if (!action) return false;
    event.preventDefault();
    action();
    return true;
  },
});

/** The cursor on the empty last line, which is added when the text ends in a line of text. */
export const gotoTrailingLine: Command = (view) => {
  const { state } = view;
  const last = state.doc.line(state.doc.lines);
  if (last.length === 0) {
    const main = state.selection.main;
    if (state.selection.ranges.length === 1 && main.empty && main.head === last.from) return false;
    view.dispatch({ selection: EditorSelection.cursor(last.from), scrollIntoView: true });
    return true;
  }
  const end = state.doc.length;
  view.dispatch({ changes: { from: end, insert: '\n' }, selection: EditorSelection.cursor(end + 1), userEvent: 'input', scrollIntoView: true });
  return true;
};

/** A single primary click below the end of the text goes to a trailing empty line. */
export const clickBelowEnd = EditorView.domEventHandlers({
  mousedown(event, view) {
    if (event.button !== 0 || event.detail !== 1) return false;
    const end = view.coordsAtPos(view.state.doc.length);
    if (!end || event.clientY <= end.bottom) return false;
    gotoTrailingLine(view);
    view.focus();
    event.preventDefault();
    return true;
  },
});
