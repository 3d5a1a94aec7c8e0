/**
 * Keeps the note's syntax tree reaching the end of its text.
 *
 * A keystroke's parse reuses the tree it had and reads again only the block it changed, but only where
 * that tree reaches: past its end the parse starts over within the library's 20 ms budget per change.
 * The note's parse is a mixed one (code blocks in their own languages), and a mixed parse cut off by
 * that budget keeps nothing of what it read, so in a long note, with the caret past where the tree
 * ends (Ctrl+End right after opening), every letter spent the whole budget and the tree never grew
 * while the typing went on. The background parser does not help then: each change drops what it had.
 *
 * So the tree is completed in short slices from the moment the text is there (opening a note, a text
 * taken in from elsewhere), and a change that comes while it is still short completes it first, once,
 * before the change is parsed: from then on every letter is a small parse, whatever the note's length.
 */
import { ensureSyntaxTree, language, syntaxTree } from '@codemirror/language';
import { EditorState, type Extension } from '@codemirror/state';
import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';

/** One background slice of parsing, short enough to fit between two keys. */
export const WHOLE_TREE_SLICE_MS = 8;
/** The most a change waits for the tree to be completed before it; a text too long for that is parsed as before. */
export const WHOLE_TREE_BOUND_MS = 1500;

/** The states whose tree a change has already had completed, so the second hook on the same change does nothing. */
const completedBefore = new WeakSet<EditorState>();

/** The tree reaches the end of the text, or there is no parser to make one. */
const reachesEnd = (state: EditorState): boolean => state.facet(language) === null || syntaxTree(state).length >= state.doc.length;

/** Completes the tree of the state a change starts from, when it does not reach the end of the text. */
function completeBefore(state: EditorState): void {
  if (reachesEnd(state) || completedBefore.has(state)) return;
  completedBefore.add(state);
  ensureSyntaxTree(state, state.doc.length, WHOLE_TREE_BOUND_MS);
}

class WholeTree {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly view: EditorView) {
    this.schedule();
  }

  update(update: ViewUpdate): void {
    if (update.docChanged && !reachesEnd(update.state)) this.schedule();
  }

  private schedule(): void {
    if (this.timer === null && !reachesEnd(this.view.state)) this.timer = setTimeout(this.step, 0);
  }

  private readonly step = (): void => {
    this.timer = null;
    const { state } = this.view;
    const tree = ensureSyntaxTree(state, state.doc.length, WHOLE_TREE_SLICE_MS);
    // Another parse of the same state may have stopped it short of the end: go on from there.
    if (!tree || tree.length < state.doc.length) {
      this.timer = setTimeout(this.step, 0);
      return;
    }
    // The state's field takes the finished tree with the next transaction; an empty one brings it now.
    if (tree !== syntaxTree(state)) this.view.dispatch({});
  };

  destroy(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

/**
 * The two hooks run before the change's own parse: the change filter ahead of every transaction filter
 * (some read the new state, which parses it), the extender for the changes that skip filters (undo, redo).
 */
export const wholeSyntaxTree: Extension = [
  ViewPlugin.fromClass(WholeTree),
  EditorState.changeFilter.of((tr) => {
    if (tr.docChanged) completeBefore(tr.startState);
    return true;
  }),
  EditorState.transactionExtender.of((tr) => {
    if (tr.docChanged) completeBefore(tr.startState);
    return null;
  }),
];
