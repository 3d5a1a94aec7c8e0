/** How long an unlocked note stays open: the minutes left, then a warning in its last 30 seconds. */
import { useEffect, useState } from 'react';
import { useStrings } from '../../app/hooks';
import type { AutoLockChipProps } from '../editor/slots';

const TICK_MS = 1000;
const SOON_MS = 30_000;

export function AutoLockChip({ lockAt }: AutoLockChipProps) {
  const strings = useStrings();
  const timed = Number.isFinite(lockAt);
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    setNow(Date.now());
    if (!timed) return;
    const timer = setInterval(() => setNow(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, [lockAt, timed]);
  // With auto-lock off the note stays open until the app is left: there is no time to tell.
  if (!timed) return null;
  const left = lockAt - now;
  if (left <= SOON_MS) {
    return (
      <div className="pa-editor__chips">
        <span className="pa-chip" role="status">
          {strings.crypto.closingSoon}
        </span>
      </div>
    );
  }
  return (
    <div className="pa-editor__chips">
      <span className="pa-chip pa-chip--success" role="status">
        {strings.crypto.decryptedChip(Math.max(1, Math.round(left / 60_000)))}
      </span>
    </div>
  );
}
