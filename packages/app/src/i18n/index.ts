/**
 * Interface, error and status texts in Russian and English.
 *
 * - `stringsFor(locale)`: the record screens read — the 29 interface groups plus `errors`, `actions`, `notes`,
 *   `empty` and `syncState` of the error table.
 * - `errorTextsFor(locale)`: the error and status table (six groups, `storage` among them).
 * - `resolveLocale(value)`: a stored preference value as a locale; `isLocale(value)`.
 * - `pluralRu`, `pluralEn`: the plural rules every counted text follows.
 *
 * A missing or unknown locale gives Russian. The editor core's own texts (`EditorStrings`) are not here.
 */
export { errorTextsFor, stringsFor, uiTableFor } from './tables';
export { DEFAULT_LOCALE, LOCALES, isLocale, resolveLocale } from './locale';
export { plural, pluralEn, pluralRu } from './plural';
export { EMAIL_PLACEHOLDER, LICENSE_ITEMS, PRODUCT_SITE_URL } from './brand';
export type * from './types';
