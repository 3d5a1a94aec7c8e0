/** The choice of what happens to a folder's notes when the folder is deleted. */
import { Button, Modal } from '@pernoka/ui';
import { useStrings } from '../app/hooks';

export type DeleteFolderMode = 'notes-to-parent' | 'notes-to-trash';

export interface DeleteFolderDialogProps {
  open: boolean;
  /** The folder's last path segment. */
  name: string;
  /** Notes inside the folder at any depth. */
  count: number;
  onDelete: (mode: DeleteFolderMode) => void;
  onClose: () => void;
}

export function DeleteFolderDialog({ open, name, count, onDelete, onClose }: DeleteFolderDialogProps) {
  const strings = useStrings();
  const { library } = strings;
  const choose = (mode: DeleteFolderMode) => {
    onDelete(mode);
    onClose();
  };
  return (
    <Modal open={open} onClose={onClose} title={library.deleteFolder}>
      <div className="pa-stack pa-stack--tight">
        <p className="pa-muted">{library.deleteFolderQuestion(name, count)}</p>
        {count > 0 && (
          <Button variant="secondary" fullWidth onClick={() => choose('notes-to-parent')}>
            {library.deleteFolderOnly}
          </Button>
        )}
        <Button variant="destructive" fullWidth onClick={() => choose('notes-to-trash')}>
          {count > 0 ? library.deleteFolderWithNotes : library.deleteFolder}
        </Button>
        <Button variant="text" fullWidth onClick={onClose}>
          {strings.app.cancel}
        </Button>
      </div>
    </Modal>
  );
}
