import type { Locale } from './types';

/** The locales in their order: Russian, the default, first. */
export const LOCALES: readonly Locale[] = Object.freeze(['ru', 'en'] as const);

export const DEFAULT_LOCALE: Locale = 'ru';

/** True only for the texts "ru" and "en" (no trimming, no case folding). */
export function isLocale(value: unknown): value is Locale {
  return value === 'ru' || value === 'en';
}

/**
 * A stored preference value turned into a locale: the value when it is a text naming a locale, otherwise
 * "ru" (absent, null, another case such as "EN", another language, any other type).
 */
export function resolveLocale(value: unknown): Locale {
  return isLocale(value) ? value : DEFAULT_LOCALE;
}
