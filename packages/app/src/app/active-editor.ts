/** The one open note editor, as far as the page outside the editor needs it. */

export interface EditorHandle {
  /** The editor view, on which editor commands run. */
  view: unknown;
  /** Writes the pending edits at once. */
  save(): unknown;
}

let current: EditorHandle | null = null;

/** The note editor sets its handle whenever its editor instance changes, and null when it goes. */
export function setActiveEditor(handle: EditorHandle | null): void {
  current = handle;
}

export function activeEditor(): EditorHandle | null {
  return current;
}

/** Writes the open editor's pending edits; nothing without an editor. */
export async function saveActiveEditor(): Promise<void> {
  await current?.save();
}
