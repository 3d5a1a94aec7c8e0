/** A yes-or-no question before something that cannot be undone; the confirm button is destructive. */
import { Button, Modal } from '@pernoka/ui';
import { useStrings } from '../../app/hooks';

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  question: string;
  confirmLabel: string;
  onConfirm: () => void;
  onClose: () => void;
}

export function ConfirmDialog({ open, title, question, confirmLabel, onConfirm, onClose }: ConfirmDialogProps) {
  const strings = useStrings();
  return (
    <Modal
      open={open}
      onClose={onClose}
      title={title}
      closeLabel={strings.app.close}
      footer={
        <div className="pa-row-between">
          <Button variant="text" onClick={onClose}>
            {strings.app.cancel}
          </Button>
          <Button
            variant="destructive"
            onClick={() => {
              onConfirm();
              onClose();
            }}
          >
            {confirmLabel}
          </Button>
        </div>
      }
    >
      <p className="pa-muted">{question}</p>
    </Modal>
  );
}
