/**
 * Starts a dialog's fields afresh on each opening while rendering, so its first frame never shows
 * what was typed in the last opening (resetting in an effect left one frame of the old text).
 */
import { useState } from 'react';

/** Runs `reset` in the render where `open` turns true, and again while open when `key` changes. */
export function useResetOnOpen(open: boolean, reset: () => void, key?: unknown): void {
  const [seen, setSeen] = useState<{ open: boolean; key: unknown }>({ open: false, key });
  if (seen.open === open && (!open || Object.is(seen.key, key))) return;
  setSeen({ open, key });
  if (open) reset();
}
