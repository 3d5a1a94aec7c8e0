/** The line under the editor: when the note changed, its words, and that it saves itself. */
import { useStrings } from '../../app/hooks';
import { relativeTime } from '../../format';

export function StatusLine({ updatedAt, words }: { updatedAt: number | null; words: number }) {
  const strings = useStrings();
  const when = updatedAt === null ? strings.note.statusChanged : relativeTime(updatedAt, strings);
  return (
    <div className="pa-editor__status" role="status">
      {`${when} · ${strings.note.statusWords(words)} · ${strings.note.statusAutosave}`}
    </div>
  );
}
