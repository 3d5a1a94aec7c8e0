/**
 * What a refused password attempt tells the user: the time left of the unlock guard's delay, in
 * whole seconds rounded up; the fixed "30 seconds" text when exactly that is left.
 */
import type { ErrorTexts, UiStrings } from '../i18n';

export function tryLaterText(leftMs: number, strings: Pick<UiStrings, 'crypto'>, errors: Pick<ErrorTexts, 'errors'>): string | null {
  const seconds = Math.ceil(leftMs / 1000);
  if (seconds <= 0) return null;
  return seconds === 30 ? errors.errors.tryLater : strings.crypto.tryLaterIn(seconds);
}
