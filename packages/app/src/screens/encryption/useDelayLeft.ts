/** The unlock guard's delay as the password screens show it: whole seconds left, read every 500 ms. */
import { useCallback, useEffect, useState } from 'react';
import type { AppController } from '../../controller';

const READ_EVERY_MS = 500;

/** Answers the milliseconds left (0 when attempts are allowed) and a function that reads them at once. */
export function useDelayLeft(controller: AppController, active = true): [number, () => void] {
  const read = useCallback(() => controller.unlockDelayLeftMs(), [controller]);
  const [left, setLeft] = useState(read);
  const refresh = useCallback(() => setLeft(read()), [read]);
  useEffect(() => {
    if (!active) return;
    refresh();
    const timer = setInterval(refresh, READ_EVERY_MS);
    return () => clearInterval(timer);
  }, [active, refresh]);
  return [left, refresh];
}
