/**
 * Saving from the note editor screen: the body when the editor hands it over, the title 500 ms after
 * the user last changed it, and everything pending at once when the page goes or the screen is left.
 */
import { useCallback, useEffect, useRef, type RefObject } from 'react';
import type { NoteEditorHandle } from '@pernoka/editor';
import type { AppController } from '../../controller';
import { applyTitle } from '../../model';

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
): NoteSaving {
  const pathRef = useRef(path);
  pathRef.current = path;
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** The title changed since it was last saved. */
  const titleDirty = useRef(false);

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
