/**
 * The notes list's dialogs: a note's action menu, its folder picker and export menu, and the sort menu.
 * Drawn again only when a dialog opens or closes, the folders change or the list shows another folder:
 * a save that redraws the list leaves the closed dialogs as they are.
 */
import { memo } from 'react';
import type { NoteRecord } from '../../model';
import { useApp, useAppSelector, useStrings } from '../../app/hooks';
import { encryptionOffer } from '../../crypto/offer';
import { ActionMenu } from '../../shell/ActionMenu';
import { FolderPicker } from '../../shell/FolderPicker';
import type { AppState, SortMode } from '../../state';
import { EncryptNoteSheet } from '../encryption/EncryptNoteSheet';
import { folderOf } from './list-model';

const EXPORT_FORMATS = ['md', 'html', 'docx', 'pdf'] as const;
const SORT_MODES: readonly SortMode[] = ['updated', 'created', 'title', 'manual'];

export type ListDialog =
  | { kind: 'menu'; note: NoteRecord }
  | { kind: 'move'; note: NoteRecord }
  | { kind: 'export'; note: NoteRecord }
  | { kind: 'encrypt'; note: NoteRecord }
  | { kind: 'sort' }
  | null;

const foldersOf = (state: AppState) => state.folders;
const quietly = (work: Promise<unknown>) => void work.catch(() => undefined);

export const NoteRowMenus = memo(function NoteRowMenus({
  dialog,
  onDialog,
  folder,
  offersEncryption = encryptionOffer,
}: {
  dialog: ListDialog;
  onDialog: (next: ListDialog) => void;
  folder: string | null;
  offersEncryption?: boolean;
}) {
  const controller = useApp();
  const folders = useAppSelector(foldersOf);
  const strings = useStrings();
  const { list } = strings;
  const close = () => onDialog(null);
  const note = dialog !== null && dialog.kind !== 'sort' ? dialog.note : null;

  return (
    <>
      <ActionMenu
        open={dialog?.kind === 'menu'}
        onClose={close}
        title={note ? note.title || strings.app.untitled : ''}
        items={
          note
            ? [
                { id: 'pin', label: note.pinned ? list.unpin : list.pin, onSelect: () => quietly(controller.setPinned(note.path, !note.pinned)) },
                { id: 'duplicate', label: list.duplicate, hidden: note.encrypted, onSelect: () => quietly(controller.duplicate(note.path)) },
                { id: 'move', label: list.move, onSelect: () => setTimeout(() => onDialog({ kind: 'move', note })) },
                {
                  id: 'encrypt',
                  label: list.encrypt,
                  hidden: note.encrypted || !offersEncryption,
                  onSelect: () => setTimeout(() => onDialog({ kind: 'encrypt', note })),
                },
                { id: 'decrypt', label: strings.crypto.removeTitle, hidden: !note.encrypted, onSelect: () => controller.askRemoveEncryption(note.path) },
                { id: 'export', label: list.exportNote, hidden: note.encrypted, onSelect: () => setTimeout(() => onDialog({ kind: 'export', note })) },
                {
                  id: 'archive',
                  label: note.archived ? list.unarchive : list.archive,
                  onSelect: () => quietly(controller.archive(note.path, !note.archived)),
                },
                { id: 'delete', label: list.delete, danger: true, onSelect: () => quietly(controller.trashNote(note.path)) },
              ]
            : []
        }
      />
      {dialog?.kind === 'move' && (
        <FolderPicker
          open
          current={folderOf(dialog.note.path)}
          folders={folders}
          onPick={(target) => quietly(controller.move(dialog.note.path, target))}
          onClose={close}
        />
      )}
      {offersEncryption && (
        <EncryptNoteSheet open={dialog?.kind === 'encrypt'} path={dialog?.kind === 'encrypt' ? dialog.note.path : ''} onClose={close} />
      )}
      <ActionMenu
        open={dialog?.kind === 'export'}
        onClose={close}
        title={list.exportNote}
        items={EXPORT_FORMATS.map((format) => ({
          id: format,
          label: format.toUpperCase(),
          onSelect: () => note && quietly(controller.exportNoteAs(note.path, format)),
        }))}
      />
      <ActionMenu
        open={dialog?.kind === 'sort'}
        onClose={close}
        title={list.sortMenu}
        items={SORT_MODES.map((id) => ({
          id,
          label: list.sort[id],
          onSelect: () => controller.setSortMode(folder, id),
        }))}
      />
    </>
  );
});
