import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';
import { editorRuntime } from './runtime';

const SAVE_DELAY_MS = 500;

/**
 * Hands the whole text to the runtime's `save` 500 ms after the last change, and at once on blur,
 * on an explicit flush and when the editor goes away. One save per pause in typing.
 */
export const autosavePlugin = ViewPlugin.fromClass(
  class {
    timer: ReturnType<typeof setTimeout> | null = null;
    dirty = false;

    constructor(readonly view: EditorView) {}

    update(update: ViewUpdate) {
      if (!update.docChanged) return;
      this.dirty = true;
      this.schedule();
    }

    schedule() {
      if (this.timer !== null) clearTimeout(this.timer);
      this.timer = setTimeout(() => {
        this.timer = null;
        this.flush();
      }, SAVE_DELAY_MS);
    }

    flush() {
      if (this.timer !== null) {
        clearTimeout(this.timer);
        this.timer = null;
      }
      if (!this.dirty) return;
      this.dirty = false;
      this.view.state.facet(editorRuntime).save(this.view.state.doc.toString());
    }

    destroy() {
      this.flush();
    }
  },
  {
    eventHandlers: {
      blur() {
        this.flush();
        return false;
      },
    },
  },
);

/** Saves the pending change of the view now, when it has one. */
export function flushSave(view: EditorView): void {
  view.plugin(autosavePlugin)?.flush();
}
