/**
 * Focus mode and the keyboard: whichever way the mode is switched (the editor's own key, the shell's
 * shortcut, the palette, the note sheet), the open note editor has the keyboard afterwards, with its
 * cursor where it was, so that typing goes on into the text.
 */
import { useEffect, useRef } from 'react';
import { activeEditor } from '../app/active-editor';

/** The part of the editor's view that is needed here. */
interface FocusableView {
  hasFocus: boolean;
  focus(): void;
}

function editorView(): FocusableView | null {
  const view = activeEditor()?.view as Partial<FocusableView> | null | undefined;
  return view && typeof view.focus === 'function' ? (view as FocusableView) : null;
}

/**
 * After every switch of `focusMode` the active editor takes the keyboard focus, keeping its selection.
 * It waits a frame, so that a palette or sheet closing with the switch has put its own focus back first.
 */
export function useEditorKeepsFocus(focusMode: boolean): void {
  const before = useRef(focusMode);
  useEffect(() => {
    if (before.current === focusMode) return;
    before.current = focusMode;
    const frame = requestAnimationFrame(() => {
      const view = editorView();
      if (view && !view.hasFocus) view.focus();
    });
    return () => cancelAnimationFrame(frame);
  }, [focusMode]);
}
