/**
 * The key of the note pane's editor: a new one for every other note, the same across a rename of the
 * open note, so the editor keeps its instance while its file moves.
 */
import { useRef } from 'react';

export interface MoveTracker {
  movedFrom(previous: string | null, path: string): boolean;
}

export function nextEditorKey(
  memory: { counter: number; previous: string | null },
  tracker: MoveTracker,
  path: string | null,
): string {
  if (path !== memory.previous) {
    if (!tracker.movedFrom(memory.previous, path ?? '')) memory.counter += 1;
    memory.previous = path;
  }
  return `note-${memory.counter}`;
}

export function useEditorKey(tracker: MoveTracker, path: string | null): string {
  const memory = useRef({ counter: 0, previous: null as string | null });
  return nextEditorKey(memory.current, tracker, path);
}
