/**
 * Opening a note in the editor screen: reading it, decrypting it when it is encrypted, and splitting
 * it into its title and body. An opening that a later one has superseded drops its answers.
 */
import { useCallback, useEffect, useRef, useState } from 'react';
import type { AppController } from '../../controller';
import { splitTitle, type NoteRecord } from '../../model';
import { isEncryptedNotePath } from '../../vault';
import { titleFallbackOf } from './editor-data';

export interface NoteOpening {
  record: NoteRecord | null;
  title: string;
  body: string;
  fallback: string;
  loading: boolean;
  /** Reading the note failed; the screen offers to try again. */
  failed: boolean;
  /**
   * The plain note the editor was loaded with: its path then and the file's text (null: no file yet).
   * A new object for each note loaded; the same one while the note only moves.
   */
  opened: OpenedNote | null;
  setTitle(title: string): void;
  setBody(body: string): void;
  clearFallback(): void;
  /** Takes a decrypted text as the note's title and body. */
  takeText(text: string): void;
  retry(): void;
}

export interface OpenedNote {
  path: string;
  text: string | null;
}

export function useNoteOpening(controller: AppController, path: string, untitled: string): NoteOpening {
  const [record, setRecord] = useState<NoteRecord | null>(null);
  const [title, setTitle] = useState('');
  const [body, setBody] = useState('');
  const [fallback, setFallback] = useState('');
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const [opened, setOpened] = useState<OpenedNote | null>(null);
  const previous = useRef<string | null>(null);

  const takeText = useCallback(
    (text: string, notePath: string) => {
      const split = splitTitle(text);
      setTitle(split.title);
      setBody(split.body);
      setFallback(titleFallbackOf(notePath, split.title !== '', untitled));
    },
    [untitled],
  );

  useEffect(() => {
    const before = previous.current;
    previous.current = path;
    if (before !== null && before !== path && controller.movedFrom(before, path)) {
      // The same note under a new name: the title, body and editor stay; only the record is read again.
      let dropped = false;
      controller
        .readNote(path)
        .then((note) => {
          if (!dropped && note) setRecord(note);
        })
        .catch(() => undefined);
      return () => {
        dropped = true;
      };
    }
    let cancelled = false;
    setLoading(true);
    setFailed(false);
    setOpened(null);
    void (async () => {
      try {
        const note = await controller.readNote(path);
        if (cancelled) return;
        setRecord(note);
        let text: string | null = null;
        if (isEncryptedNotePath(path)) {
          // A note unlocked already (just encrypted, say) has its text there: the record holds none of it.
          text = controller.unlockedNote(path)?.body ?? null;
          if (text === null) {
            text = await controller.openEncrypted(path);
            if (cancelled) return;
          }
        }
        takeText(text ?? note?.body ?? '', path);
        if (!isEncryptedNotePath(path)) setOpened({ path, text: note?.body ?? null });
        setLoading(false);
      } catch {
        if (cancelled) return;
        setFailed(true);
        setLoading(false);
      }
    })();
    return () => {
      cancelled = true;
      if (isEncryptedNotePath(path)) controller.lockNote(path);
    };
  }, [controller, path, takeText, attempt]);

  return {
    record,
    title,
    body,
    fallback,
    loading,
    failed,
    opened,
    setTitle,
    setBody,
    clearFallback: () => setFallback(''),
    takeText: (text) => takeText(text, path),
    retry: () => setAttempt((n) => n + 1),
  };
}
