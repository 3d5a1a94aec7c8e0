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
 * taken in from elsewhere), and a change that comes while it is still short completes it first, before
 * the change is parsed: from then on every letter is a small parse, whatever the note's length.
 */
import { ensureSyntaxTree, language, syntaxTree } from '@codemirror/language';
import { EditorState, StateEffect, StateField, type Extension } from '@codemirror/state';
import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';

/** One background slice of parsing, short enough to fit between two keys. */
export const WHOLE_TREE_SLICE_MS = 8;
/** The most a change waits for the tree to be completed before it; a text too long for that is left to the background. */
export const WHOLE_TREE_BOUND_MS = 1500;

/**
 * How soon after a change has completed the tree another change may do so again. A tree lost again so
 * soon (each change's own parse cut off by its budget, as on a machine busy with other work) is left
 * to the background: completing it on every change would cost more than it saves.
 */
export const WHOLE_TREE_REPEAT_MS = 10_000;

type Outcome = 'none' | 'completed' | 'left';

/** What a change's start state had done about its tree, so that the second hook on the same change does nothing. */
const outcomes = new WeakMap<EditorState, Outcome>();

/** A change completed the tree at the time given. */
const completedAt = StateEffect.define<number>();
/** A change left the tree to the background. */
const leftToBackground = StateEffect.define<null>();
/** The background has completed the tree. */
const treeCompleted = StateEffect.define<null>();

interface Completion {
  /** Changes leave a short tree to the background until it has completed it. */
  readonly left: boolean;
  /** When a change last completed the tree (`Date.now()`), or null. */
  readonly at: number | null;
}

/** Whether a change completes a short tree before it is parsed, and when one last did. */
export const wholeTreeCompletion = StateField.define<Completion>({
  create: () => ({ left: false, at: null }),
  update(value, tr) {
    for (const effect of tr.effects) {
      if (effect.is(completedAt)) return { left: false, at: effect.value };
      if (effect.is(leftToBackground)) return { ...value, left: true };
      if (effect.is(treeCompleted)) return { ...value, left: false };
    }
    return value;
  },
});

/** The tree reaches the end of the text, or there is no parser to make one. */
const reachesEnd = (state: EditorState): boolean => state.facet(language) === null || syntaxTree(state).length >= state.doc.length;

/** Completes the tree of the state a change starts from, when it falls short of the end and may be completed now. */
function completeBefore(state: EditorState): Outcome {
  const known = outcomes.get(state);
  if (known) return known;
  let outcome: Outcome = 'none';
  const completion = state.field(wholeTreeCompletion);
  if (!reachesEnd(state) && !completion.left) {
    const end = state.doc.length;
    const started = Date.now();
    if (completion.at !== null && started - completion.at < WHOLE_TREE_REPEAT_MS) outcome = 'left';
    else {
      let tree = null;
      // A parse the background worker had begun may stop short of the end: the next one goes on from there.
      do tree = ensureSyntaxTree(state, end, Math.max(1, started + WHOLE_TREE_BOUND_MS - Date.now()));
      while (tree !== null && tree.length < end && Date.now() < started + WHOLE_TREE_BOUND_MS);
      outcome = tree !== null && tree.length >= end ? 'completed' : 'left';
    }
  }
  outcomes.set(state, outcome);
  return outcome;
}

class WholeTree {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly view: EditorView) {
    this.schedule();
  }

  update(update: ViewUpdate): void {
    if ((update.docChanged && !reachesEnd(update.state)) || update.state.field(wholeTreeCompletion).left) this.schedule();
  }

  private schedule(): void {
    const { state } = this.view;
    if (this.timer === null && (!reachesEnd(state) || state.field(wholeTreeCompletion).left)) this.timer = setTimeout(this.step, 0);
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
    // The state's field takes the finished tree with the next transaction: this one brings it now.
    if (tree !== syntaxTree(state) || state.field(wholeTreeCompletion).left) this.view.dispatch({ effects: treeCompleted.of(null) });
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
  wholeTreeCompletion,
  ViewPlugin.fromClass(WholeTree),
  EditorState.changeFilter.of((tr) => {
    if (tr.docChanged) completeBefore(tr.startState);
    return true;
  }),
  EditorState.transactionExtender.of((tr) => {
    const outcome = tr.docChanged ? completeBefore(tr.startState) : 'none';
    if (outcome === 'completed') return { effects: completedAt.of(Date.now()) };
    return outcome === 'left' ? { effects: leftToBackground.of(null) } : null;
  }),
];
