/** The notes that link to the open one, folded under their count. */
import { useState } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import type { NoteRecord } from '../../model';

export function Backlinks({ notes }: { notes: readonly NoteRecord[] }) {
  const controller = useApp();
  const strings = useStrings();
  const [open, setOpen] = useState(true);
  return (
    <section className="pa-backlinks">
      <button type="button" className="pa-backlinks__title" aria-expanded={open} onClick={() => setOpen(!open)}>
        {strings.note.backlinksTitle(notes.length)}
      </button>
      {open && (
        <div className="pa-backlinks__list">
          {notes.map((note) => (
            <button key={note.path} type="button" className="pa-backlinks__link" onClick={() => controller.openNote(note.path)}>
              {note.title}
            </button>
          ))}
        </div>
      )}
    </section>
  );
}
