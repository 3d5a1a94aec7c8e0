/**
 * Changing the vault password: the current one, the new one twice, and every encrypted note
 * re-sealed under the new one. A refusal keeps the dialog open with what was typed.
 */
import { Button, InfoIcon, InlineNote, Modal, TextField } from '@pernoka/ui';
import { useState } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import { tryLaterText } from '../../crypto';
import { minPasswordLength } from '../encryption';
import { useDelayLeft } from '../encryption/useDelayLeft';
import { useMounted } from '../encryption/useMounted';

export interface ChangePasswordDialogProps {
  open: boolean;
  onClose(): void;
}

/** Why the last attempt was refused ("write": the notes could not be re-sealed, nothing changed). */
type Refusal = 'wrong' | 'unknown' | 'throttled' | 'write';

/** Whether the fields allow the change: a current password, a long enough new one, and its repeat. */
export function canChangePassword(current: string, next: string, repeat: string): boolean {
  return current !== '' && next.length >= minPasswordLength && repeat === next;
}

export function ChangePasswordDialog({ open, onClose }: ChangePasswordDialogProps) {
  const controller = useApp();
  const strings = useStrings();
  const texts = strings.settings.security;
  const mounted = useMounted();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [repeat, setRepeat] = useState('');
  const [refusal, setRefusal] = useState<Refusal | null>(null);
  const [busy, setBusy] = useState(false);
  const [left, readDelay] = useDelayLeft(controller, open);

  // Nothing typed outlives the dialog.
  const close = () => {
    setCurrent('');
    setNext('');
    setRepeat('');
    setRefusal(null);
    onClose();
  };

  const change = async () => {
    if (busy || !canChangePassword(current, next, repeat)) return;
    setRefusal(null);
    setBusy(true);
    const result = await controller.changeVaultPassword(current, next).catch(() => null);
    if (!mounted.current) return;
    setBusy(false);
    readDelay();
    if (result === null || !result.ok) {
      setRefusal(result === null ? 'write' : (result.reason ?? 'wrong'));
      return;
    }
    controller.toast({ message: texts.changeDone(result.changed) });
    if (result.failed.length > 0) controller.toast({ message: texts.changePartial(result.failed) });
    close();
  };

  // A refusal during the guard's delay is told by the time left, and goes once the delay is over.
  const error =
    refusal === 'throttled'
      ? tryLaterText(left, strings, strings)
      : refusal === 'unknown'
        ? texts.changeUnverifiable
        : refusal === 'write'
          ? texts.changeWriteFailed
          : refusal === 'wrong'
            ? strings.errors.wrongPassword
            : null;
  const tooShort = next.length > 0 && next.length < minPasswordLength;
  const mismatch = repeat !== '' && repeat !== next;
  const onEnter = (event: { key: string; preventDefault(): void }) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    void change();
  };

  return (
    <Modal
      open={open}
      onClose={close}
      title={texts.changeTitle}
      closeLabel={strings.app.close}
      footer={
        <div className="pa-row-between">
          <Button variant="text" onClick={close}>
            {strings.app.cancel}
          </Button>
          <Button disabled={!canChangePassword(current, next, repeat)} loading={busy} onClick={() => void change()}>
            {texts.changePassword}
          </Button>
        </div>
      }
    >
      <div className="pa-stack pa-stack--tight">
        <TextField
          type="password"
          label={texts.currentPassword}
          autoComplete="current-password"
          value={current}
          error={error}
          showError={error !== null}
          onChange={(event) => {
            setCurrent(event.target.value);
            setRefusal(null);
          }}
          onKeyDown={onEnter}
        />
        <TextField
          type="password"
          label={texts.newPassword}
          autoComplete="new-password"
          value={next}
          hint={strings.crypto.tooShort}
          error={tooShort ? strings.crypto.tooShort : null}
          showError={tooShort}
          onChange={(event) => setNext(event.target.value)}
          onKeyDown={onEnter}
        />
        <TextField
          type="password"
          label={strings.crypto.passwordRepeat}
          autoComplete="new-password"
          value={repeat}
          error={mismatch ? strings.crypto.mismatch : null}
          showError={mismatch}
          onChange={(event) => setRepeat(event.target.value)}
          onKeyDown={onEnter}
        />
        <InlineNote icon={<InfoIcon size={15} />}>{texts.changeNote}</InlineNote>
      </div>
    </Modal>
  );
}
