/** The archived notes, newest change first: bring one back, or move it to the trash. */
import { useMemo, useState } from 'react';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import type { NoteRecord } from '../../model';
import { ActionMenu } from '../../shell/ActionMenu';
import { ArchiveIcon } from '../../shell/icons';
import { EmptyScreenState, ListSkeleton } from '../../shell/placeholders';
import { NoteRow } from '../list/NoteRow';
import { ScreenHeader } from '../../shell/ScreenHeader';

const quietly = (work: Promise<unknown>) => void work.catch(() => undefined);

export function ArchiveScreen() {
  const controller = useApp();
  const { notes } = useAppState();
  const strings = useStrings();
  const [menu, setMenu] = useState<NoteRecord | null>(null);
  const archived = useMemo(() => notes.filter((note) => note.archived).sort((a, b) => b.updatedAt - a.updatedAt), [notes]);
  const screen = controller.screenState('archive', archived.length === 0);

  let content;
  if (screen === 'loading') content = <ListSkeleton rows={5} />;
  else if (screen === 'empty') content = <EmptyScreenState title={strings.archive.emptyTitle} icon={<ArchiveIcon size={24} />} />;
  else {
    content = archived.map((note) => (
      <NoteRow
        key={note.path}
        note={note}
        onOpen={() => controller.openNote(note.path)}
        onSwipeLeft={() => quietly(controller.archive(note.path, false))}
        leftLabel={strings.list.unarchive}
        onLongPress={() => setMenu(note)}
      />
    ));
  }

  return (
    <div className="pa-bottom__host">
      <ScreenHeader title={strings.archive.title} />
      <div className="pa-scroll">{content}</div>
      <ActionMenu
        open={menu !== null}
        onClose={() => setMenu(null)}
        title={menu ? menu.title || strings.app.untitled : ''}
        items={
          menu
            ? [
                { id: 'unarchive', label: strings.list.unarchive, onSelect: () => quietly(controller.archive(menu.path, false)) },
                { id: 'delete', label: strings.list.delete, danger: true, onSelect: () => quietly(controller.trashNote(menu.path)) },
              ]
            : []
        }
      />
    </div>
  );
}
