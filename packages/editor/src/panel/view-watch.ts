/**
 * What the panel adds to an editor view it serves: the details index its list kind reads, and one
 * update listener that tells every panel on that view when the text or the selection changed. Both
 * go into the view's configuration once, however many panels come and go.
 */
import { StateEffect, type StateCommand } from '@codemirror/state';
import { EditorView, type Command } from '@codemirror/view';
import { detailsIndex } from './context';

const watchers = new WeakMap<EditorView, Set<() => void>>();

/** Calls `changed` after every update of the view that changed its text or selection; answers the way to stop. */
export function watchView(view: EditorView, changed: () => void): () => void {
  let set = watchers.get(view);
  if (!set) {
    const callbacks = new Set<() => void>();
    set = callbacks;
    watchers.set(view, callbacks);
    const listener = EditorView.updateListener.of((update) => {
      if (update.docChanged || update.selectionSet) for (const callback of [...callbacks]) callback();
    });
    const extensions = view.state.field(detailsIndex, false) === undefined ? [detailsIndex, listener] : [listener];
    view.dispatch({ effects: StateEffect.appendConfig.of(extensions) });
  }
  set.add(changed);
  return () => set.delete(changed);
}

/** A state command run on a view. */
export const onView =
  (command: StateCommand): Command =>
  (view) =>
    command({ state: view.state, dispatch: (tr) => view.dispatch(tr) });
