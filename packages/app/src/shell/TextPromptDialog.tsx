/** A dialog that asks for a name: a new folder or subfolder, a folder's or a tag's new name. */
import { useEffect, useRef, useState } from 'react';
import { Button, Modal, TextField } from '@pernoka/ui';
import { useStrings } from '../app/hooks';
import { useResetOnOpen } from '../app/reset-on-open';

export interface TextPromptDialogProps {
  open: boolean;
  initial: string;
  placeholder?: string;
  title: string;
  confirmLabel: string;
  onConfirm: (text: string) => void;
  onClose: () => void;
}

export function TextPromptDialog({ open, initial, placeholder, title, confirmLabel, onConfirm, onClose }: TextPromptDialogProps) {
  const strings = useStrings();
  const [text, setText] = useState(initial);
  const field = useRef<HTMLInputElement>(null);

  useResetOnOpen(open, () => setText(initial), initial);
  useEffect(() => {
    if (open) field.current?.focus();
  }, [open, initial]);

  const trimmed = text.trim();
  const confirm = () => {
    if (trimmed === '') return;
    onConfirm(trimmed);
    onClose();
  };

  return (
    <Modal open={open} onClose={onClose} title={title}>
      <div className="pa-stack">
        <TextField
          ref={field}
          value={text}
          aria-label={strings.library.folderNamePrompt}
          {...(placeholder !== undefined ? { placeholder } : {})}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            confirm();
          }}
        />
        <div className="pa-row-between">
          <Button variant="text" onClick={onClose}>
            {strings.app.cancel}
          </Button>
          <Button variant="primary" disabled={trimmed === ''} onClick={confirm}>
            {confirmLabel}
          </Button>
        </div>
      </div>
    </Modal>
  );
}
