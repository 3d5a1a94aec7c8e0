/**
 * The application's one match score: exact, prefix, word start, substring, then an in-order
 * subsequence scored by its gaps. Letter case is ignored and "ё" counts as "е".
 */

export function foldForMatch(text: string): string {
  return text.toLowerCase().replace(/ё/g, 'е');
}

const SEPARATORS = `\\s/_.,;:()\\[\\]«"'\\-`;

function escapeRegExp(text: string): string {
  return text.replace(/[\\^$.*+?()[\]{}|/]/g, '\\$&');
}

/** The match score of `text` for `query`: higher is better, null is no match, 0 for an empty query. */
export function fuzzyScore(query: string, text: string): number | null {
  const q = foldForMatch(query.trim());
  if (q === '') return 0;
  const t = foldForMatch(text);
  const bonus = 100 - Math.min(100, text.length);
  if (t === q) return 4000 + bonus;
  if (t.startsWith(q)) return 3000 + bonus;
  if (new RegExp(`(?:^|[${SEPARATORS}])${escapeRegExp(q)}`, 'u').test(t)) return 2000 + bonus;
  if (t.includes(q)) return 1500 + bonus;
  let gaps = 0;
  let start = 0;
  for (const ch of q) {
    const found = t.indexOf(ch, start);
    if (found < 0) return null;
    gaps += found - start;
    start = found + ch.length;
  }
  return 1000 - Math.min(900, gaps);
}

const collator = new Intl.Collator('ru');

/** The items matching `query`, best first, equal scores in Russian collation of their texts, at most `limit`. */
export function rankMatches<T>(items: readonly T[], query: string, textOf: (item: T) => string, limit: number): T[] {
  const scored: { item: T; text: string; score: number }[] = [];
  for (const item of items) {
    const text = textOf(item);
    const score = fuzzyScore(query, text);
    if (score !== null) scored.push({ item, text, score });
  }
  scored.sort((a, b) => b.score - a.score || collator.compare(a.text, b.text));
  return scored.slice(0, limit).map((entry) => entry.item);
}
