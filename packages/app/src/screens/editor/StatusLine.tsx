/** The line under the editor: when the note changed, its words, and that it saves itself. */
import { useEffect, useState } from 'react';
import { useStrings } from '../../app/hooks';
import { relativeTime } from '../../format';

/** How often the told time is read again while nothing else draws the line: finer than its minutes. */
export const STATUS_CLOCK_MS = 30_000;

/** Draws the caller again every `STATUS_CLOCK_MS` while it is shown. */
function useClockTicks(): void {
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((tick) => tick + 1), STATUS_CLOCK_MS);
    return () => clearInterval(timer);
  }, []);
}

/** `updatedAt` is the note's latest change as the library knows it, so each save moves the time told. */
export function StatusLine({ updatedAt, words }: { updatedAt: number | null; words: number }) {
  const strings = useStrings();
  useClockTicks();
  // Every draw (a tick, a save, a keystroke) tells the time against the clock as it is then.
  const when = updatedAt === null ? strings.note.statusChanged : relativeTime(updatedAt, strings);
  return (
    <div className="pa-editor__status" role="status">
      {`${when} · ${strings.note.statusWords(words)} · ${strings.note.statusAutosave}`}
    </div>
  );
}
