/**
 * Focus mode: every line but the paragraphs holding a cursor is dimmed, a hint tells how to leave,
 * and with the typewriter preference the cursor line is kept centred while the selection moves.
 */
import { RangeSetBuilder, StateEffect, StateField, type EditorState, type Extension } from '@codemirror/state';
import { Decoration, EditorView, ViewPlugin, type Command, type DecorationSet, type ViewUpdate } from '@codemirror/view';
import { editorCommandProviders } from './commands';
import { editorStrings } from './strings';

export interface FocusModeState {
  enabled: boolean;
  typewriter: boolean;
}

export const setFocusMode = StateEffect.define<Partial<FocusModeState>>();

export const focusModeField = StateField.define<FocusModeState>({
  create: () => ({ enabled: false, typewriter: false }),
  update(value, transaction) {
    for (const effect of transaction.effects) if (effect.is(setFocusMode)) value = { ...value, ...effect.value };
    return value;
  },
});

const isBlank = (state: EditorState, line: number) => state.doc.line(line).text.trim() === '';

/** The line numbers of the paragraph around `pos`: its line and the non-blank lines next to it. */
export function paragraphAround(state: EditorState, pos: number): [number, number] {
  const line = state.doc.lineAt(pos).number;
  let first = line;
  let last = line;
  if (!isBlank(state, line)) {
    while (first > 1 && !isBlank(state, first - 1)) first--;
    while (last < state.doc.lines && !isBlank(state, last + 1)) last++;
  }
  return [first, last];
}

const active = Decoration.line({ class: 'cm-p-focus-active' });
const dim = Decoration.line({ class: 'cm-p-focus-dim' });

class FocusModePlugin {
  decorations: DecorationSet = Decoration.none;
  hint: HTMLDivElement | null = null;
  scrollFrame: number | null = null;

  constructor(readonly view: EditorView) {
    this.syncHint();
    this.decorations = this.compute();
  }

  private get state(): FocusModeState {
    return this.view.state.field(focusModeField);
  }

  private syncHint(): void {
    const { enabled } = this.state;
    if (enabled && !this.hint) {
      this.hint = document.createElement('div');
      this.hint.className = 'cm-p-focus-hint';
      this.hint.textContent = this.view.state.facet(editorStrings).focus.hint;
      this.view.dom.appendChild(this.hint);
    } else if (!enabled && this.hint) {
      this.hint.remove();
      this.hint = null;
    }
  }

  private compute(): DecorationSet {
    const { state } = this.view;
    if (!state.field(focusModeField).enabled) return Decoration.none;
    const spans = state.selection.ranges.map((range) => paragraphAround(state, range.head));
    const isActive = (line: number) => spans.some(([first, last]) => line >= first && line <= last);
    const builder = new RangeSetBuilder<Decoration>();
    let previous = -1;
    for (const { from, to } of this.view.visibleRanges) {
      for (let pos = from; pos <= to; ) {
        const line = state.doc.lineAt(pos);
        if (line.number > previous) {
          builder.add(line.from, line.from, isActive(line.number) ? active : dim);
          previous = line.number;
        }
        pos = line.to + 1;
      }
    }
    return builder.finish();
  }

  update(update: ViewUpdate): void {
    const before = update.startState.field(focusModeField);
    const after = update.state.field(focusModeField);
    const switched = before.enabled !== after.enabled;
    if (switched) this.syncHint();
    if (switched || (after.enabled && (update.docChanged || update.selectionSet || update.viewportChanged))) {
      this.decorations = this.compute();
    }
    if (after.enabled && after.typewriter && update.selectionSet && this.scrollFrame === null) {
      this.scrollFrame = requestAnimationFrame(() => {
        this.scrollFrame = null;
        const head = this.view.state.selection.main.head;
        this.view.dispatch({ effects: EditorView.scrollIntoView(head, { y: 'center' }) });
      });
    }
  }

  destroy(): void {
    if (this.scrollFrame !== null) cancelAnimationFrame(this.scrollFrame);
    this.hint?.remove();
  }
}

export const focusModePlugin = ViewPlugin.fromClass(FocusModePlugin, { decorations: (plugin) => plugin.decorations });

export const toggleFocusView: Command = (view) => {
  view.dispatch({ effects: setFocusMode.of({ enabled: !view.state.field(focusModeField).enabled }) });
  return true;
};

export const exitFocusMode: Command = (view) => {
  if (!view.state.field(focusModeField).enabled) return false;
  view.dispatch({ effects: setFocusMode.of({ enabled: false }) });
  return true;
};

export const focusMode: Extension = [focusModeField, focusModePlugin, editorCommandProviders.of({ toggleFocusView, exitFocusMode })];
