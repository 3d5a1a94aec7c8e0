import { enErrors } from './en/errors';
import { enUi } from './en/ui';
import { DEFAULT_LOCALE, isLocale } from './locale';
import { ruErrors } from './ru/errors';
import { ruUi } from './ru/ui';
import type { ErrorTexts, Locale, UiStrings, UiTextTable } from './types';

/** Freezes a table and everything in it (functions are left as they are), so shared tables stay read-only. */
function deepFreeze<T>(value: T): T {
  if (value !== null && typeof value === 'object' && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.keys(value)) deepFreeze((value as Record<string, unknown>)[key]);
  }
  return value;
}

const uiTables: Readonly<Record<Locale, UiTextTable>> = deepFreeze({ ru: ruUi, en: enUi });
const errorTables: Readonly<Record<Locale, ErrorTexts>> = deepFreeze({ ru: ruErrors, en: enErrors });

/** The locale of a table lookup: "ru" and "en" as they are, anything else (or nothing) Russian. */
const tableLocale = (locale: unknown): Locale => (isLocale(locale) ? locale : DEFAULT_LOCALE);

/**
 * The error and status table of a locale. Any value other than "ru" and "en" — "EN" included —
 * and no value give the Russian table. The answer is the shared table itself; callers only read it.
 */
export function errorTextsFor(locale: unknown = DEFAULT_LOCALE): ErrorTexts {
  return errorTables[tableLocale(locale)];
}

/** The interface table alone (29 groups), shared and read-only. Screens use `stringsFor`. */
export function uiTableFor(locale: unknown = DEFAULT_LOCALE): UiTextTable {
  return uiTables[tableLocale(locale)];
}

/**
 * The record screens read: the interface table of the locale with five groups of the error
 * table of the same locale — `errors`, `actions`, `notes`, `empty`, and the error table's `sync` as
 * `syncState`. A new (frozen) record on each call; the groups inside are the shared tables.
 */
export function stringsFor(locale: unknown = DEFAULT_LOCALE): UiStrings {
  const ui = uiTableFor(locale);
  const e = errorTextsFor(locale);
  return Object.freeze({
    ...ui,
    errors: e.errors,
    actions: e.actions,
    notes: e.notes,
    empty: e.empty,
    syncState: e.sync,
  });
}
