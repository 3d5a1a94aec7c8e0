import { Facet } from '@codemirror/state';

export interface TagCount {
  tag: string;
  count: number;
}

export interface NoteCandidate {
  title: string;
  path: string;
}

/** Where a wiki link opens: in place of the current note, or beside it (Ctrl or Meta held). */
export type WikiPlacement = 'same' | 'aside';

/** Everything the editor asks of its host. All members are synchronous except `pasteImage`. */
export interface EditorRuntime {
  wikiExists(title: string): boolean;
  tags(prefix: string): TagCount[];
  notes(query: string): NoteCandidate[];
  haptic(kind: string): void;
  save(text: string): void;
  pasteImage(file: File): Promise<string | null>;
  openWikiLink(title: string, placement: WikiPlacement): void;
  createNote(title: string): void;
  openTag(tag: string): void;
  resolveAttachment(path: string): string | null;
  attachmentSize(path: string): string;
  openAttachment(target: string): void;
  toggleCollapsed(position: number): void;
  setImageWidth(path: string, width: number): void;
}

/** An editor without a host: nothing exists, nothing is offered, every action does nothing. */
export const defaultEditorRuntime: EditorRuntime = Object.freeze({
  wikiExists: () => false,
  tags: () => [],
  notes: () => [],
  haptic: () => {},
  save: () => {},
  pasteImage: () => Promise.resolve(null),
  openWikiLink: () => {},
  createNote: () => {},
  openTag: () => {},
  resolveAttachment: () => null,
  attachmentSize: () => '',
  openAttachment: () => {},
  toggleCollapsed: () => {},
  setImageWidth: () => {},
});

/** The editor's host callbacks, fixed when the editor is made; the first value provided wins. */
export const editorRuntime = Facet.define<EditorRuntime, EditorRuntime>({
  combine: (values) => values[0] ?? defaultEditorRuntime,
  static: true,
});
