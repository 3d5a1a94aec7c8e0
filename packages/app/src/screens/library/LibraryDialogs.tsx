/** The library's menus and dialogs: a folder's or a tag's menu, the name prompts, the folder picker and deletion. */
import { useApp, useAppSelector, useStrings } from '../../app/hooks';
import type { NoteRecord } from '../../model';
import type { AppState } from '../../state';
import { ActionMenu } from '../../shell/ActionMenu';
import { DeleteFolderDialog } from '../../shell/DeleteFolderDialog';
import { FolderPicker } from '../../shell/FolderPicker';
import { TextPromptDialog } from '../../shell/TextPromptDialog';
import { notesInside, parentOf } from './library-model';

export type LibraryDialog =
  | { kind: 'folderMenu'; path: string }
  | { kind: 'tagMenu'; tag: string }
  | { kind: 'create'; parent: string }
  | { kind: 'rename'; path: string }
  | { kind: 'move'; path: string }
  | { kind: 'delete'; path: string }
  | { kind: 'renameTag'; tag: string }
  | null;

const quietly = (work: Promise<unknown>) => void work.catch(() => undefined);
const NO_NOTES: readonly NoteRecord[] = [];
const foldersOf = (state: AppState) => state.folders;
const lastSegment = (path: string) => path.slice(path.lastIndexOf('/') + 1);

export function LibraryDialogs({ dialog, onDialog }: { dialog: LibraryDialog; onDialog: (next: LibraryDialog) => void }) {
  const controller = useApp();
  const folders = useAppSelector(foldersOf);
  // The notes are read only while the delete dialog counts those inside its folder.
  const notes = useAppSelector((state) => (dialog?.kind === 'delete' ? state.notes : NO_NOTES));
  const strings = useStrings();
  const { library } = strings;
  const close = () => onDialog(null);
  // A menu closes itself after its item runs; the dialog the item opens comes after that close.
  const then = (next: LibraryDialog) => () => setTimeout(() => onDialog(next));

  const folderMenu = dialog?.kind === 'folderMenu' ? dialog.path : null;
  const tagMenu = dialog?.kind === 'tagMenu' ? dialog.tag : null;

  return (
    <>
      <ActionMenu
        open={folderMenu !== null}
        onClose={close}
        title={folderMenu ?? ''}
        items={
          folderMenu === null
            ? []
            : [
                { id: 'subfolder', label: library.newSubfolder, onSelect: then({ kind: 'create', parent: folderMenu }) },
                { id: 'rename', label: library.rename, onSelect: then({ kind: 'rename', path: folderMenu }) },
                { id: 'move', label: library.moveFolder, onSelect: then({ kind: 'move', path: folderMenu }) },
                { id: 'delete', label: library.deleteFolder, danger: true, onSelect: then({ kind: 'delete', path: folderMenu }) },
              ]
        }
      />
      <ActionMenu
        open={tagMenu !== null}
        onClose={close}
        title={tagMenu === null ? '' : `#${tagMenu}`}
        items={tagMenu === null ? [] : [{ id: 'rename', label: library.rename, onSelect: then({ kind: 'renameTag', tag: tagMenu }) }]}
      />
      <TextPromptDialog
        open={dialog?.kind === 'create'}
        initial=""
        placeholder={library.folderNameHint}
        title={dialog?.kind === 'create' && dialog.parent !== '' ? library.newSubfolder : library.newFolder}
        confirmLabel={library.create}
        onConfirm={(name) => dialog?.kind === 'create' && quietly(controller.createFolder(dialog.parent, name))}
        onClose={close}
      />
      <TextPromptDialog
        open={dialog?.kind === 'rename'}
        initial={dialog?.kind === 'rename' ? lastSegment(dialog.path) : ''}
        title={library.rename}
        confirmLabel={library.rename}
        onConfirm={(name) => dialog?.kind === 'rename' && quietly(controller.renameFolder(dialog.path, name))}
        onClose={close}
      />
      <TextPromptDialog
        open={dialog?.kind === 'renameTag'}
        initial={dialog?.kind === 'renameTag' ? dialog.tag : ''}
        title={library.rename}
        confirmLabel={library.rename}
        onConfirm={(name) => dialog?.kind === 'renameTag' && quietly(controller.renameTag(dialog.tag, name))}
        onClose={close}
      />
      {dialog?.kind === 'move' && (
        <FolderPicker
          open
          source={dialog.path}
          current={parentOf(dialog.path)}
          folders={folders}
          onPick={(target) => quietly(controller.moveFolder(dialog.path, target))}
          onClose={close}
        />
      )}
      <DeleteFolderDialog
        open={dialog?.kind === 'delete'}
        name={dialog?.kind === 'delete' ? lastSegment(dialog.path) : ''}
        count={
          dialog?.kind === 'delete'
            ? notesInside(
                notes.map((note) => note.path),
                dialog.path,
              )
            : 0
        }
        onDelete={(mode) => dialog?.kind === 'delete' && quietly(controller.deleteFolder(dialog.path, mode))}
        onClose={close}
      />
    </>
  );
}
