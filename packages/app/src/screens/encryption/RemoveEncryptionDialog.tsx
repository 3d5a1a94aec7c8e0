/** Turning an encrypted note back into a plain file, after its password. */
import { Button, InfoIcon, InlineNote, Sheet, TextField } from '@pernoka/ui';
import { useState } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import { tryLaterText, type RemovalAnswer } from '../../crypto';
import { useDelayLeft } from './useDelayLeft';
import { useMounted } from './useMounted';

export interface RemoveEncryptionDialogProps {
  open: boolean;
  path: string;
  onClose(): void;
}

type Refusal = Exclude<RemovalAnswer, { kind: 'removed' }>;

export function RemoveEncryptionDialog({ open, path, onClose }: RemoveEncryptionDialogProps) {
  const controller = useApp();
  const strings = useStrings();
  const mounted = useMounted();
  const [password, setPassword] = useState('');
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  const [busy, setBusy] = useState(false);
  const [left, readDelay] = useDelayLeft(controller, open);

  const confirm = async () => {
    if (password === '' || busy || left > 0) return;
    setBusy(true);
    const answer = await controller.tryRemoveEncryption(path, password).catch(
      (error: unknown): Refusal => ({ kind: 'failed', error: error instanceof Error ? error.message : String(error) }),
    );
    if (!mounted.current) return;
    setBusy(false);
    readDelay();
    if (answer.kind !== 'removed') {
      setRefusal(answer);
      return;
    }
    setPassword('');
    setRefusal(null);
    onClose();
    controller.toast({ message: strings.crypto.removeDone });
  };

  const delayText = tryLaterText(left, strings, strings);
  const error =
    refusal === null
      ? null
      : refusal.kind === 'wrong'
        ? strings.errors.wrongPassword
        : refusal.kind === 'damaged'
          ? strings.crypto.damaged
          : refusal.kind === 'failed'
            ? refusal.error
            : delayText;

  return (
    <Sheet
      className="pa-crypto-sheet"
      open={open}
      onClose={onClose}
      title={strings.crypto.removeTitle}
      footer={
        <>
          <Button variant="text" onClick={onClose}>
            {strings.app.cancel}
          </Button>
          <Button disabled={password === '' || left > 0} loading={busy} onClick={() => void confirm()}>
            {strings.crypto.removeConfirm}
          </Button>
        </>
      }
    >
      <div className="pa-crypto-form">
        <InlineNote icon={<InfoIcon />}>{strings.crypto.removeQuestion}</InlineNote>
        <TextField
          type="password"
          label={strings.crypto.password}
          autoComplete="current-password"
          value={password}
          error={error}
          showError={error !== null}
          onChange={(event) => {
            setPassword(event.target.value);
            setRefusal(null);
          }}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            void confirm();
          }}
        />
        {refusal?.kind !== 'throttled' && delayText !== null && (
          <div className="pa-locked__status" role="status">
            {delayText}
          </div>
        )}
      </div>
    </Sheet>
  );
}
