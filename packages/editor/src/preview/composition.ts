/**
 * Follows input-method compositions, so that the preview never restyles the text an input method is
 * composing: the decorations are only mapped while it runs, and rebuilt once it has ended.
 */
import { ViewPlugin, type EditorView } from '@codemirror/view';
import { previewRefreshEffect } from './fields';

class CompositionTracker {
  composing = false;
  sawEvents = false;
  timer: ReturnType<typeof setTimeout> | null = null;

  constructor(readonly view: EditorView) {}

  start() {
    this.composing = true;
    this.sawEvents = true;
    this.cancel();
  }

  /** Ends the composition on the next turn, after the editor has taken the composed text. */
  end() {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.composing = false;
      this.view.dispatch({ effects: previewRefreshEffect.of(null) });
    }, 0);
  }

  cancel() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }

  destroy() {
    this.cancel();
  }
}

export const compositionTracker = ViewPlugin.fromClass(CompositionTracker, {
  eventHandlers: {
    compositionstart() {
      this.start();
      return false;
    },
    compositionend() {
      this.end();
      return false;
    },
    blur() {
      if (this.composing) this.end();
      return false;
    },
  },
});

/** Whether an input method is composing in the view. */
export function isComposing(view: EditorView): boolean {
  const tracker = view.plugin(compositionTracker);
  if (tracker?.composing) return true;
  if (tracker?.sawEvents) return false;
  return view.composing;
}
