/** The live preview in the view: its decorations and atomic ranges, and the list marks of raw mode. */
import { syntaxTree } from '@codemirror/language';
import { RangeSet, RangeSetBuilder, type Extension, type Transaction } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, type DecorationSet, type ViewUpdate } from '@codemirror/view';
import { toggleSectionEffect } from '../collapsed';
import { tableSpans } from '../tables/spans';
import { buildPreview } from './build';
import { compositionTracker, isComposing } from './composition';
import { isRawMode, previewRefreshEffect, rawModeField, selectedImageField, selectImage, setEditorMode, setRawMode } from './fields';
import { previewExtrasTheme } from './widgets/theme';

function asksRebuild(tr: Transaction): boolean {
  return tr.effects.some(
    (e) => e.is(previewRefreshEffect) || e.is(setRawMode) || e.is(setEditorMode) || e.is(toggleSectionEffect) || e.is(selectImage),
  );
}

class LivePreview {
  decorations: DecorationSet;
  atomic: RangeSet<Decoration>;
  pending = false;

  constructor(view: EditorView) {
    ({ decorations: this.decorations, atomic: this.atomic } = this.build(view));
  }

  update(update: ViewUpdate) {
    if (isComposing(update.view)) {
      if (update.docChanged) {
        this.decorations = this.decorations.map(update.changes);
        this.atomic = this.atomic.map(update.changes);
      }
      if (update.docChanged || update.selectionSet || update.viewportChanged) this.pending = true;
      return;
    }
    const rebuild =
      this.pending ||
      update.docChanged ||
      update.viewportChanged ||
      update.selectionSet ||
      update.transactions.some(asksRebuild) ||
      syntaxTree(update.state) !== syntaxTree(update.startState);
    if (!rebuild) return;
    this.pending = false;
    ({ decorations: this.decorations, atomic: this.atomic } = this.build(update.view));
  }

  build(view: EditorView) {
    if (isRawMode(view.state)) return { decorations: Decoration.none, atomic: RangeSet.empty as RangeSet<Decoration> };
    return buildPreview(view.state, view.visibleRanges);
  }
}

export const livePreviewPlugin = ViewPlugin.fromClass(LivePreview, {
  decorations: (plugin) => plugin.decorations,
  provide: (plugin) => EditorView.atomicRanges.of((view) => view.plugin(plugin)?.atomic ?? RangeSet.empty),
});

const listMarkClass = Decoration.mark({ class: 'cm-p-list-mark' });

/** In raw mode nothing is drawn but the colour of the list marks. */
export const rawListMarks = ViewPlugin.fromClass(
  class {
    decorations: DecorationSet;

    constructor(view: EditorView) {
      this.decorations = this.marks(view);
    }

    update(update: ViewUpdate) {
      const switched = update.transactions.some((tr) => tr.effects.some((e) => e.is(setRawMode)));
      const treeMoved = syntaxTree(update.state) !== syntaxTree(update.startState);
      if (switched || update.docChanged || update.viewportChanged || treeMoved) this.decorations = this.marks(update.view);
    }

    marks(view: EditorView): DecorationSet {
      if (!isRawMode(view.state)) return Decoration.none;
      const builder = new RangeSetBuilder<Decoration>();
      for (const { from, to } of view.visibleRanges) {
        syntaxTree(view.state).iterate({
          from,
          to,
          enter: (node) => {
            if (node.name === 'ListMark') builder.add(node.from, node.to, listMarkClass);
          },
        });
      }
      return builder.finish();
    }
  },
  { decorations: (plugin) => plugin.decorations },
);

/**
 * The live-preview group of the assembly, in its order: raw mode with its content class, the
 * composition tracker, the selected image, the table view's field (with the table view), the preview
 * and the raw-mode list marks.
 */
export const livePreview: Extension = [
  rawModeField,
  compositionTracker,
  selectedImageField,
  tableSpans,
  livePreviewPlugin,
  rawListMarks,
  previewExtrasTheme,
];
