import { StateEffect, StateField, type EditorState } from '@codemirror/state';

/** Flips whether the collapsible section starting at this position is collapsed. */
export const toggleSectionEffect = StateEffect.define<number>();

/**
 * The starts of the collapsed sections. Positions move with edits, staying before text inserted
 * right at them; a new editor starts with every section expanded.
 */
export const collapsedSections = StateField.define<ReadonlySet<number>>({
  create: () => new Set(),
  update(value, tr) {
    let next: Set<number> | null = null;
    if (tr.docChanged && value.size > 0) {
      next = new Set();
      for (const pos of value) next.add(tr.changes.mapPos(pos, -1));
    }
    for (const effect of tr.effects) {
      if (!effect.is(toggleSectionEffect)) continue;
      next ??= new Set(value);
      if (next.has(effect.value)) next.delete(effect.value);
      else next.add(effect.value);
    }
    return next ?? value;
  },
});

export function isSectionCollapsed(state: EditorState, position: number): boolean {
  return state.field(collapsedSections, false)?.has(position) ?? false;
}
