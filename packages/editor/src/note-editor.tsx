import type { LanguageDescription } from '@codemirror/language';
import { EditorSelection, EditorState, Prec } from '@codemirror/state';
import { EditorView, keymap } from '@codemirror/view';
import { useEffect, useImperativeHandle, useLayoutEffect, useRef, type CSSProperties, type Ref } from 'react';
import { flushSave } from './autosave';
import { focusModeField, setFocusMode } from './focus-mode';
import { toggleSectionEffect } from './collapsed';
import { noteEditorExtensions } from './extensions';
import { previewRefreshEffect, setEditorMode, setRawMode, type EditorMode } from './preview';
import { setImageWidthInText } from './image-width';
import type { EditorRuntime, NoteCandidate, TagCount, WikiPlacement } from './runtime';
import type { EditorStrings } from './strings';
import { setMoveDone } from './tasks';
import { applyTypography, defaultTypography, type EditorTypography } from './typography';

/** What a screen holds of a mounted note editor. */
export interface NoteEditorHandle {
  /** The editor view, or null before it exists and after unmounting. */
  readonly view: EditorView | null;
  /** Hands a pending change to `onSave` now. */
  save(): void;
  /** Gives the editor keyboard focus, keeping the selection. */
  focus(): void;
  /** Puts the cursor at the start of the text and focuses the editor. */
  focusStart(): void;
}

export interface NoteEditorProps {
  value?: string;
  typography?: EditorTypography;
  /** Ticked tasks sink below the open ones of their block. */
  moveDoneToBottom?: boolean;
  spellCheck?: boolean;
  mode?: EditorMode;
  rawMode?: boolean;
  /** Focus mode: every paragraph but the cursor's dimmed. */
  focusMode?: boolean;
  /** With focus mode on, the cursor line is kept centred. */
  typewriterScroll?: boolean;
  /** Raised when the editor's own keys (Mod-Shift-f, Escape) switch focus mode. */
  onFocusModeChange?(enabled: boolean): void;
  autoFocus?: boolean;
  /** Raised when attachments have loaded, so that their widgets resolve again. */
  attachmentsVersion?: number;
  strings?: EditorStrings;
  codeLanguages?: readonly LanguageDescription[];
  className?: string;
  style?: CSSProperties;
  /**
   * The whole text after changes, handed on at the autosave's pace (right before each `onSave`), not
   * per keystroke: copying a long note on every key would cost more than the key itself.
   */
  onChange?(text: string): void;
  /** Every change of the text, as it happens; nothing is copied for it. */
  onEdit?(): void;
  onSave?(text: string): void;
  onBackspaceAtStart?(): boolean;
  onPasteImage?(file: File): Promise<string | null>;
  onHaptic?(kind: string): void;
  onOpenWikiLink?(title: string, placement: WikiPlacement): void;
  onCreateNote?(title: string): void;
  onOpenTag?(tag: string): void;
  onOpenAttachment?(target: string): void;
  wikiExists?(title: string): boolean;
  tags?(prefix: string): TagCount[];
  notes?(query: string): NoteCandidate[];
  resolveAttachment?(path: string): string | null;
  attachmentSize?(path: string): string;
  ref?: Ref<NoteEditorHandle>;
}

/** The runtime of one editor: every member reads the component's latest properties when called. */
function runtimeFor(props: { current: NoteEditorProps }, editor: { view: EditorView | null; lastKnown: string }): EditorRuntime {
  return {
    wikiExists: (title) => props.current.wikiExists?.(title) ?? false,
    tags: (prefix) => props.current.tags?.(prefix) ?? [],
    notes: (query) => props.current.notes?.(query) ?? [],
    haptic: (kind) => props.current.onHaptic?.(kind),
    save: (text) => {
      editor.lastKnown = text;
      props.current.onChange?.(text);
      props.current.onSave?.(text);
    },
    pasteImage: async (file) => (await props.current.onPasteImage?.(file)) ?? null,
    openWikiLink: (title, placement) => props.current.onOpenWikiLink?.(title, placement),
    createNote: (title) => props.current.onCreateNote?.(title),
    openTag: (tag) => props.current.onOpenTag?.(tag),
    resolveAttachment: (path) => props.current.resolveAttachment?.(path) ?? null,
    attachmentSize: (path) => props.current.attachmentSize?.(path) ?? '',
    openAttachment: (target) => props.current.onOpenAttachment?.(target),
    setImageWidth: (path, width) => {
      if (editor.view) setImageWidthInText(editor.view, path, width);
    },
    toggleCollapsed: (position) => editor.view?.dispatch({ effects: toggleSectionEffect.of(position) }),
  };
}

/**
 * The note editor: one editor view for the component's whole life. Later property changes reach it
 * through compartments and effects; the extension list is never rebuilt.
 */
export function NoteEditor(props: NoteEditorProps) {
  const latest = useRef(props);
  latest.current = props;
  const host = useRef<HTMLDivElement>(null);
  const editor = useRef({ view: null as EditorView | null, lastKnown: props.value ?? '' }).current;

  useImperativeHandle(
    props.ref,
    (): NoteEditorHandle => ({
      get view() {
        return editor.view;
      },
      save() {
        if (editor.view) flushSave(editor.view);
      },
      focus() {
        editor.view?.focus();
      },
      focusStart() {
        const view = editor.view;
        if (!view) return;
        view.dispatch({ selection: EditorSelection.cursor(0) });
        view.focus();
      },
    }),
    [editor],
  );

  useLayoutEffect(() => {
    const initial = latest.current;
    const value = initial.value ?? '';
    editor.lastKnown = value;
    const backspaceAtStart = Prec.highest(
      keymap.of([
        {
          key: 'Backspace',
          run: (view) => {
            const main = view.state.selection.main;
            if (!main.empty || main.head !== 0) return false;
            return latest.current.onBackspaceAtStart?.() ?? false;
          },
        },
      ]),
    );
    const changes = EditorView.updateListener.of((update) => {
      const focusOn = update.state.field(focusModeField).enabled;
      if (focusOn !== update.startState.field(focusModeField).enabled && focusOn !== (latest.current.focusMode ?? false)) {
        latest.current.onFocusModeChange?.(focusOn);
      }
      if (update.docChanged) latest.current.onEdit?.();
    });
    const state = EditorState.create({
      doc: value,
      extensions: [
        noteEditorExtensions({
          runtime: runtimeFor(latest, editor),
          ...(initial.strings ? { strings: initial.strings } : {}),
          ...(initial.codeLanguages ? { codeLanguages: initial.codeLanguages } : {}),
          typography: initial.typography ?? defaultTypography,
          moveDoneToBottom: initial.moveDoneToBottom ?? false,
        }),
        backspaceAtStart,
        changes,
      ],
    });
    const view = new EditorView({ state, parent: host.current! });
    editor.view = view;
    if (initial.rawMode) view.dispatch({ effects: setRawMode.of(true) });
    if (initial.mode) view.dispatch({ effects: setEditorMode.of(initial.mode) });
    if (initial.focusMode || initial.typewriterScroll) {
      view.dispatch({ effects: setFocusMode.of({ enabled: initial.focusMode ?? false, typewriter: initial.typewriterScroll ?? false }) });
    }
    if (initial.autoFocus) view.focus();
    return () => {
      flushSave(view);
      view.destroy();
      editor.view = null;
    };
  }, [editor]);

  const { value, typography, moveDoneToBottom, spellCheck, mode, rawMode, attachmentsVersion, focusMode, typewriterScroll } = props;

  useEffect(() => {
    const view = editor.view;
    if (!view || value === undefined || value === editor.lastKnown) return;
    const doc = view.state.doc;
    if (doc.length === value.length && doc.toString() === value) return;
    editor.lastKnown = value;
    view.dispatch({
      changes: { from: 0, to: doc.length, insert: value },
      selection: EditorSelection.cursor(Math.min(view.state.selection.main.anchor, value.length)),
    });
  }, [editor, value]);

  useEffect(() => {
    if (editor.view) applyTypography(editor.view, typography ?? defaultTypography);
  }, [editor, typography]);

  useEffect(() => {
    if (editor.view) setMoveDone(editor.view, moveDoneToBottom ?? false);
  }, [editor, moveDoneToBottom]);

  useEffect(() => {
    if (editor.view) editor.view.contentDOM.spellcheck = spellCheck ?? false;
  }, [editor, spellCheck]);

  useEffect(() => {
    editor.view?.dispatch({ effects: setEditorMode.of(mode ?? 'pro') });
  }, [editor, mode]);

  useEffect(() => {
    editor.view?.dispatch({ effects: setRawMode.of(rawMode ?? false) });
  }, [editor, rawMode]);

  useEffect(() => {
    const view = editor.view;
    if (!view) return;
    const current = view.state.field(focusModeField);
    const next = { enabled: focusMode ?? false, typewriter: typewriterScroll ?? false };
    if (current.enabled !== next.enabled || current.typewriter !== next.typewriter) view.dispatch({ effects: setFocusMode.of(next) });
  }, [editor, focusMode, typewriterScroll]);

  useEffect(() => {
    if (attachmentsVersion !== undefined) editor.view?.dispatch({ effects: previewRefreshEffect.of(null) });
  }, [editor, attachmentsVersion]);

  return <div ref={host} className={props.className} style={props.style} />;
}
