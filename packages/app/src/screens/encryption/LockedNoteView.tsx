/**
 * What an encrypted note shows until it is unlocked: its title, the password field with the hint,
 * the unlock guard's delay and the outcome of the last attempt, and, where the host keeps the vault
 * key behind the user's confirmation, the way to open it with that.
 */
import { Button, LockIcon, PinDots, Sheet, TextField } from '@pernoka/ui';
import { useEffect, useRef, useState } from 'react';
import { useApp, useStrings } from '../../app/hooks';
import { tryLaterText } from '../../crypto';
import type { LockedNoteViewProps } from '../editor/slots';
import { helloTexts } from './hello-texts';
import { FingerprintIcon, KeyIcon } from './icons';
import { useDelayLeft } from './useDelayLeft';
import { useMounted } from './useMounted';

const PIN_DOTS = 6;

export function LockedNoteView({ path, title, onUnlocked }: LockedNoteViewProps) {
  const controller = useApp();
  const strings = useStrings();
  const bridge = controller.host.platform.biometrics;
  const hello = helloTexts(strings, bridge);
  const HelloIcon = bridge?.confirmation === 'keyring' ? KeyIcon : FingerprintIcon;
  const mounted = useMounted();
  const [password, setPassword] = useState('');
  const [hint, setHint] = useState<string | null>(null);
  const [failure, setFailure] = useState<'wrong' | 'damaged' | null>(null);
  const [stale, setStale] = useState(false);
  const [helloOn, setHelloOn] = useState(false);
  const [helloSheet, setHelloSheet] = useState(false);
  const [busy, setBusy] = useState(false);
  const [left, readDelay] = useDelayLeft(controller);
  const field = useRef<HTMLInputElement>(null);
  const waiting = left > 0;

  useEffect(() => {
    let current = true;
    setHint(null);
    void controller.hintFor(path).then((found) => current && setHint(found));
    return () => {
      current = false;
    };
  }, [controller, path]);

  useEffect(() => {
    if (bridge === null) return;
    let current = true;
    void Promise.all([bridge.isAvailable(), controller.biometricsEnabled()]).then(([available, on]) => {
      if (!current || !available || !on) return;
      setHelloOn(true);
      setHelloSheet(true);
    });
    return () => {
      current = false;
    };
  }, [bridge, controller, path]);

  const unlock = async () => {
    if (password === '' || waiting || busy) return;
    const typed = password;
    setPassword('');
    setBusy(true);
    const answer = await controller.tryUnlock(path, typed);
    // The screen swaps this view for the editor as soon as the note is unlocked: the text goes to it even then.
    if (answer.kind === 'unlocked') {
      onUnlocked(answer.text);
      if (mounted.current) {
        setBusy(false);
        setFailure(null);
      }
      return;
    }
    if (!mounted.current) return;
    setBusy(false);
    readDelay();
    // A refused attempt is told by the delay's own line.
    setFailure(answer.kind === 'throttled' ? null : answer.kind);
    field.current?.focus();
  };

  const unlockWithHello = async () => {
    setHelloSheet(false);
    const answer = await controller.unlockWithBiometrics(path);
    if (answer.kind === 'unlocked') onUnlocked(answer.body);
    else if (mounted.current && answer.kind === 'stale') {
      setHelloOn(false);
      setStale(true);
    }
  };

  const delayText = tryLaterText(left, strings, strings);
  return (
    <div className="pa-locked">
      <div className="pa-locked__circle">
        <LockIcon size={34} />
      </div>
      <div className="pa-locked__title">{title}</div>
      <div className="pa-muted">{strings.crypto.lockedTitle}</div>
      <PinDots filled={Math.min(password.length, PIN_DOTS)} length={PIN_DOTS} label={strings.crypto.pinLabel} />
      <div className="pa-locked__box">
        <TextField
          ref={field}
          type="password"
          label={strings.crypto.password}
          autoComplete="current-password"
          value={password}
          disabled={waiting}
          onChange={(event) => {
            setPassword(event.target.value);
            setFailure(null);
          }}
          onKeyDown={(event) => {
            if (event.key !== 'Enter') return;
            event.preventDefault();
            void unlock();
          }}
        />
        {hint !== null && <div className="pa-muted pa-hint">{strings.crypto.hintShown(hint)}</div>}
        {failure !== null && (
          <div className="pa-locked__status pa-locked__status--error" role="status">
            {failure === 'wrong' ? strings.errors.wrongPassword : strings.crypto.damaged}
          </div>
        )}
        {stale && (
          <div className="pa-locked__status" role="status">
            {hello.stale}
          </div>
        )}
        {delayText !== null && (
          <div className="pa-locked__status" role="status">
            {delayText}
          </div>
        )}
      </div>
      <Button onClick={() => void unlock()} disabled={password === '' || waiting} loading={busy}>
        {strings.crypto.unlock}
      </Button>
      {bridge !== null && helloOn && (
        <Button variant="text" iconStart={<HelloIcon size={18} />} onClick={() => void unlockWithHello()}>
          {hello.use}
        </Button>
      )}
      <details className="pa-locked__forgot">
        <summary>{strings.crypto.forgotTitle}</summary>
        <p className="pa-muted">{strings.crypto.forgotBody}</p>
      </details>
      {bridge !== null && (
        <Sheet className="pa-crypto-sheet" open={helloSheet} onClose={() => setHelloSheet(false)} title={hello.title}>
          <div className="pa-hello">
            <div className="pa-muted">{hello.subtitle}</div>
            <div className="pa-hello__circle">
              <HelloIcon size={30} />
            </div>
            <Button fullWidth onClick={() => void unlockWithHello()}>
              {hello.use}
            </Button>
            <Button variant="text" fullWidth onClick={() => setHelloSheet(false)}>
              {strings.crypto.usePassword}
            </Button>
          </div>
        </Sheet>
      )}
    </div>
  );
}
