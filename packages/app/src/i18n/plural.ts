/**
 * Plural rules of the two locales.
 *
 * Russian: a = |count| mod 100, s = a mod 10; many when 10 < a < 20, else few when 1 < s < 5, else one when
 * s is exactly 1, else many. So 1, 21, 101 → one; 2–4, 22–24 → few; 0, 5–20, 25–30, 111–114 → many.
 * English: exactly 1 → one; anything else, 0 included, → other.
 */

export function pluralRu<T>(count: number, one: T, few: T, many: T): T {
  const a = Math.abs(count) % 100;
  const s = a % 10;
  if (a > 10 && a < 20) return many;
  if (s > 1 && s < 5) return few;
  if (s === 1) return one;
  return many;
}

export function pluralEn<T>(count: number, one: T, other: T): T {
  return count === 1 ? one : other;
}

/** The Russian rule under its short name. */
export const plural = pluralRu;
