/**
 * Encrypting a plain note: with the vault's password when the vault is open, after unlocking it when
 * it is locked, and, the first time, after setting the vault password (with the optional hint and
 * the offer to keep the key behind the user's confirmation).
 */
import { Button, InfoIcon, InlineNote, LockIcon, Sheet, Switch, TextField } from '@pernoka/ui';
import { useEffect, useState } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import { tryLaterText, type PasswordCheck, type VaultLockState } from '../../crypto';
import { helloTexts } from './hello-texts';
import { minPasswordLength, passwordStrength } from './password-strength';
import { useDelayLeft } from './useDelayLeft';
import { useMounted } from './useMounted';

export interface EncryptNoteSheetProps {
  open: boolean;
  path: string;
  onClose(): void;
}

interface Probe {
  lock: VaultLockState;
  hello: boolean;
}

const BARS = [1, 2, 3] as const;

export function EncryptNoteSheet({ open, path, onClose }: EncryptNoteSheetProps) {
  const controller = useApp();
  const strings = useStrings();
  const { crypto } = strings;
  const bridge = controller.host.platform.biometrics;
  const mounted = useMounted();
  const [probe, setProbe] = useState<Probe | null>(null);
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [hint, setHint] = useState('');
  const [withHello, setWithHello] = useState(true);
  const [check, setCheck] = useState<Exclude<PasswordCheck, 'ok'> | null>(null);
  const [busy, setBusy] = useState(false);
  const [left] = useDelayLeft(controller, open && check === 'throttled');

  useEffect(() => {
    if (!open) return;
    let current = true;
    setProbe(null);
    void Promise.all([
      controller.vaultLockState().catch((): VaultLockState => 'none'),
      bridge === null ? Promise.resolve(false) : bridge.isAvailable().catch(() => false),
    ]).then(([lock, hello]) => current && setProbe({ lock, hello }));
    return () => {
      current = false;
    };
  }, [open, controller, bridge]);

  const lock = probe?.lock ?? null;
  const short = password !== '' && password.length < minPasswordLength;
  const mismatch = repeat !== '' && repeat !== password;
  const strength = passwordStrength(password);
  const ready =
    lock === 'open' ||
    (lock === 'locked' && password !== '') ||
    (lock === 'none' && password.length >= minPasswordLength && repeat === password);

  const clear = () => {
    setPassword('');
    setRepeat('');
    setHint('');
    setCheck(null);
  };
  const failed = () => controller.toast({ message: strings.errors.encryptFailed });

  const run = async () => {
    if (!ready || busy || probe === null) return;
    setBusy(true);
    try {
      if (probe.lock === 'none') {
        if (!(await controller.setVaultPassword(password, withHello && probe.hello))) return failed();
      } else if (probe.lock === 'locked') {
        const answer = await controller.unlockVault(password);
        if (answer !== 'ok') {
          if (mounted.current) setCheck(answer);
          return;
        }
      }
      const encrypted = await controller.encryptNote(path, hint === '' ? null : hint);
      if (encrypted === null) return failed();
      if (!mounted.current) return;
      clear();
      onClose();
    } catch {
      failed();
    } finally {
      if (mounted.current) setBusy(false);
    }
  };

  const checkText =
    check === 'wrong'
      ? strings.errors.wrongPassword
      : check === 'unknown'
        ? crypto.cannotCheckPassword
        : check === 'throttled'
          ? tryLaterText(left, strings, strings)
          : null;
  const typed = (set: (text: string) => void) => (event: { target: { value: string } }) => {
    set(event.target.value);
    setCheck(null);
  };

  return (
    <Sheet
      className="pa-crypto-sheet"
      open={open}
      onClose={onClose}
      title={lock === 'none' ? crypto.setupTitle : crypto.encryptTitle}
      footer={
        <>
          <Button variant="text" onClick={onClose}>
            {strings.app.cancel}
          </Button>
          <Button disabled={!ready} loading={busy} onClick={() => void run()}>
            {lock === 'locked' ? crypto.unlockAndEncrypt : crypto.encrypt}
          </Button>
        </>
      }
    >
      {probe !== null && (
        <form
          className="pa-crypto-form"
          onSubmit={(event) => {
            event.preventDefault();
            void run();
          }}
        >
          <div className="pa-crypto-form__tile" aria-hidden="true">
            <LockIcon size={22} />
          </div>
          {probe.lock === 'open' && <InlineNote icon={<InfoIcon />}>{crypto.reuseVaultPassword}</InlineNote>}
          {probe.lock === 'locked' && (
            <>
              <InlineNote icon={<InfoIcon />}>{crypto.lockedVaultNote}</InlineNote>
              <TextField
                type="password"
                label={crypto.password}
                autoComplete="current-password"
                value={password}
                onChange={typed(setPassword)}
                error={checkText}
                showError={checkText !== null}
              />
            </>
          )}
          {probe.lock === 'none' && (
            <>
              <TextField
                type="password"
                label={crypto.password}
                autoComplete="new-password"
                value={password}
                onChange={typed(setPassword)}
                hint={crypto.tooShort}
                error={crypto.tooShort}
                showError={short}
              />
              <div className="pa-strength" role="img" aria-label={`${crypto.strengthLabel}: ${strength}`}>
                {BARS.map((bar) => (
                  <span key={bar} className={`pa-strength__bar${bar <= strength ? ' pa-strength__bar--on' : ''}`} />
                ))}
              </div>
              <TextField
                type="password"
                label={crypto.passwordRepeat}
                autoComplete="new-password"
                value={repeat}
                onChange={typed(setRepeat)}
                error={crypto.mismatch}
                showError={mismatch}
              />
              <TextField label={crypto.hint} value={hint} onChange={typed(setHint)} />
              {probe.hello && (
                <Switch label={helloTexts(strings, bridge).toggle} checked={withHello} onChange={(event) => setWithHello(event.target.checked)} />
              )}
              <InlineNote>{crypto.warning}</InlineNote>
            </>
          )}
          {/* Enter in a field submits the form. */}
          <button type="submit" hidden tabIndex={-1} />
        </form>
      )}
    </Sheet>
  );
}
