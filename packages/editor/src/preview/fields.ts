/**
 * The state the live preview reads besides the text: the editor mode, raw mode, the selected image,
 * and the effect that only asks for a rebuild.
 */
import { StateEffect, StateField, type EditorState, type StateEffectType } from '@codemirror/state';
import { EditorView, type Command } from '@codemirror/view';

export type EditorMode = 'simple' | 'pro';

/** Switches between hiding every mark ("simple") and showing the marks of what the cursor touches ("pro"). */
export const setEditorMode = StateEffect.define<EditorMode>();

/** Switches the whole preview off (true) or on (false). */
export const setRawMode = StateEffect.define<boolean>();

/** Selects the image written with this path in the note, or none (null). */
export const selectImage = StateEffect.define<string | null>();

/** Asks the preview to rebuild without any other change (a composition ended, attachments loaded). */
export const previewRefreshEffect = StateEffect.define<null>();

/** The value of the first effect of this kind in the transaction, if any. */
function firstOf<T>(effects: readonly StateEffect<unknown>[], type: StateEffectType<T>): { value: T } | null {
  for (const effect of effects) if (effect.is(type)) return { value: effect.value };
  return null;
}

export const editorModeField = StateField.define<EditorMode>({
  create: () => 'pro',
  update: (value, tr) => firstOf(tr.effects, setEditorMode)?.value ?? value,
});

/** Raw mode, with the content class that turns the source monospace. */
export const rawModeField = StateField.define<boolean>({
  create: () => false,
  update: (value, tr) => firstOf(tr.effects, setRawMode)?.value ?? value,
  provide: (field) => EditorView.contentAttributes.from(field, (on): Record<string, string> => (on ? { class: 'cm-p-raw' } : {})),
});

export const selectedImageField = StateField.define<string | null>({
  create: () => null,
  update(value, tr) {
    const picked = firstOf(tr.effects, selectImage);
    if (picked) return picked.value;
    return tr.selection ? null : value;
  },
});

export function editorModeOf(state: EditorState): EditorMode {
  return state.field(editorModeField, false) ?? 'pro';
}

export function isSimpleMode(state: EditorState): boolean {
  return editorModeOf(state) === 'simple';
}

export function isRawMode(state: EditorState): boolean {
  return state.field(rawModeField, false) ?? false;
}

/** Turns raw mode on when it is off and off when it is on. */
export const toggleRawView: Command = (view) => {
  view.dispatch({ effects: setRawMode.of(!isRawMode(view.state)) });
  return true;
};
