/**
 * Saving from the note editor screen: the body when the editor hands it over, the title 500 ms after
 * the user last changed it, and everything pending at once when the page goes or the screen is left.
 * Every save goes to the note the editor holds: when the screen turns to another note, what is
 * pending of the last one is written to that one's path first. The note is held against its file
 * meanwhile, so that what else lands in the file reaches the editor (see the controller's open note).
 */
import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { takeOutsideText, type NoteEditorHandle } from '@pernoka/editor';
import type { AppController } from '../../controller';
import { checkOpenNote, closeOpenNote, noteLoaded, openNoteIn, type OpenNote } from '../../controller/open-note';
import { applyTitle, splitTitle } from '../../model';
import type { NoteOpening } from './useNoteOpening';

export const TITLE_SAVE_DELAY_MS = 500;

export interface NoteSaving {
  /** The editor's text, handed over by its autosave. */
  saveBody(text: string): void;
  /** A change the user made to the title: saved once the title rests. */
  titleEdited(): void;
  /** Saves a changed title now (the field lost the focus); an untouched title writes nothing. */
  saveTitle(): void;
  /** Hands over whatever is pending: the editor's text and an unsaved title. */
  flush(): void;
}

export function useNoteSaving(
  controller: AppController,
  path: string,
  current: RefObject<{ title: string; body: string }>,
  editor: RefObject<NoteEditorHandle | null>,
  note?: Pick<NoteOpening, 'opened' | 'setTitle' | 'setBody'>,
): NoteSaving {
  /** The path of the note whose text the editor holds: it follows the note's moves, not other notes. */
  const pathRef = useRef(path);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** The title changed since it was last saved. */
  const titleDirty = useRef(false);
  const open = useRef<OpenNote | null>(null);

  const write = useCallback(
    (text: string) => void controller.save(pathRef.current, text).catch(() => undefined),
    [controller],
  );

  const saveTitle = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    if (!titleDirty.current) return;
    titleDirty.current = false;
    // The editor hands its text over when typing rests: what it holds now may be newer.
    const view = editor.current?.view;
    if (view) current.current.body = view.state.doc.toString();
    write(applyTitle(current.current.title, current.current.body));
  }, [current, editor, write]);

  const titleEdited = useCallback(() => {
    titleDirty.current = true;
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = setTimeout(saveTitle, TITLE_SAVE_DELAY_MS);
  }, [saveTitle]);

  const flush = useCallback(() => {
    editor.current?.save();
    if (timer.current !== null) saveTitle();
  }, [editor, saveTitle]);

  const saveBody = useCallback(
    (text: string) => {
      current.current.body = text;
      write(applyTitle(current.current.title, text));
    },
    [current, write],
  );

  // Another note in the screen: the last one's pending text goes to its own path, before the editor
  // and the title take the next one's. A note that only moved keeps its editor and its saves.
  useLayoutEffect(() => {
    const before = pathRef.current;
    if (before === path) return;
    if (!controller.movedFrom(before, path)) {
      flush();
      if (open.current !== null) closeOpenNote(controller, open.current);
      open.current = null;
    }
    pathRef.current = path;
  }, [controller, path, flush]);

  // The note loaded: the editor holds it against its file from now on.
  const opened = note?.opened ?? null;
  const setTitle = note?.setTitle;
  const setBody = note?.setBody;
  useEffect(() => {
    if (opened === null || setTitle === undefined || setBody === undefined) return;
    const held = openNoteIn(controller, opened.path, {
      text: () => applyTitle(current.current.title, editor.current?.view?.state.doc.toString() ?? current.current.body),
      take: (text) => {
        const split = splitTitle(text);
        const view = editor.current?.view;
        if (view) takeOutsideText(view, split.body);
        current.current.title = split.title;
        current.current.body = split.body;
        setTitle(split.title);
        setBody(split.body);
      },
    });
    noteLoaded(held, opened.text);
    open.current = held;
    return () => {
      closeOpenNote(controller, held);
      if (open.current === held) open.current = null;
    };
  }, [controller, opened, current, editor, setTitle, setBody]);

  // Back in the window: the file may have changed while the user was elsewhere.
  useEffect(() => {
    const look = () => {
      if (document.visibilityState === 'hidden' || open.current === null) return;
      checkOpenNote(controller, open.current);
    };
    window.addEventListener('focus', look);
    document.addEventListener('visibilitychange', look);
    return () => {
      window.removeEventListener('focus', look);
      document.removeEventListener('visibilitychange', look);
    };
  }, [controller]);

  useEffect(() => {
    window.addEventListener('beforeunload', flush);
    window.addEventListener('pagehide', flush);
    return () => {
      window.removeEventListener('beforeunload', flush);
      window.removeEventListener('pagehide', flush);
      // A title typed just before leaving is not lost with its timer.
      if (timer.current !== null) saveTitle();
    };
  }, [flush, saveTitle]);

  return { saveBody, titleEdited, saveTitle, flush };
}
