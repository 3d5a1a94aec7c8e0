import { useEffect, useState } from 'react';

/**
 * The value once it has rested for `delayMs`: what is derived from the whole note (its tags, its word
 * count) follows typing a moment later instead of costing every keystroke on a long note. A new `key`
 * (the note opened again) takes the value at once.
 */
export function useSettledValue<T>(value: T, delayMs: number, key: unknown): T {
  const [settled, setSettled] = useState({ value, key });
  const stale = settled.key !== key;
  if (stale) setSettled({ value, key });
  useEffect(() => {
    if (Object.is(settled.value, value)) return;
    const timer = setTimeout(() => setSettled({ value, key }), delayMs);
    return () => clearTimeout(timer);
  }, [value, key, delayMs, settled.value]);
  return stale ? value : settled.value;
}
