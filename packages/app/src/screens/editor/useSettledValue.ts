import { useEffect, useState } from 'react';

/**
 * The value once it has rested for `delayMs`: what is derived from the whole note (its tags, its word
 * count) follows typing a moment later instead of costing every keystroke on a long note.
 */
export function useSettledValue<T>(value: T, delayMs: number): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delayMs);
    return () => clearTimeout(timer);
  }, [value, delayMs]);
  return settled;
}
