/** Excerpts of a hit's text around its matches, with the ranges to highlight. */
import { isWordCharAt } from './normalize';

export interface SearchFragment {
  text: string;
  /** [start, end) offsets into `text`. */
  ranges: [number, number][];
}

const CONTEXT = 40;
const MAX_FRAGMENTS = 3;
const MAX_OCCURRENCES = 200;

/** Replaces every run of whitespace with one blank. */
function collapse(text: string): string {
  return text.replace(/\s+/gu, ' ');
}

export function buildFragments(plain: string, normalized: string, needles: readonly string[]): SearchFragment[] {
  const distinct = [...new Set(needles.filter((needle) => needle !== ''))];
  if (distinct.length === 0 || plain === '') return [];

  const occurrences: [number, number][] = [];
  collect: for (const needle of distinct) {
    for (let at = normalized.indexOf(needle); at >= 0; at = normalized.indexOf(needle, at + Math.max(1, needle.length))) {
      if (at > 0 && isWordCharAt(normalized, at - 1)) continue;
      occurrences.push([at, at + needle.length]);
      if (occurrences.length > MAX_OCCURRENCES) break collect;
    }
  }
  if (occurrences.length === 0) return [];
  occurrences.sort((a, b) => a[0] - b[0]);

  const fragments: SearchFragment[] = [];
  let next = 0;
  while (next < occurrences.length && fragments.length < MAX_FRAGMENTS) {
    const members = [occurrences[next]];
    let start = Math.max(0, occurrences[next][0] - CONTEXT);
    let end = Math.min(plain.length, occurrences[next][1] + CONTEXT);
    next++;
    while (next < occurrences.length && occurrences[next][0] < end) {
      members.push(occurrences[next]);
      end = Math.max(end, Math.min(plain.length, occurrences[next][1] + CONTEXT));
      next++;
    }
    while (start > 0 && isWordCharAt(plain, start - 1) && isWordCharAt(plain, start)) start--;
    while (end < plain.length && isWordCharAt(plain, end - 1) && isWordCharAt(plain, end)) end++;

    const excerpt = collapse(plain.slice(start, end));
    const normalizedExcerpt = collapse(normalized.slice(start, end));
    const lead = excerpt.length - excerpt.trimStart().length;
    const shift = (start > 0 ? 1 : 0) - lead;
    const ranges: [number, number][] = [];
    const starts = new Set<number>();
    for (const [s, e] of members) {
      const found = normalizedExcerpt.indexOf(normalized.slice(s, e));
      if (found < 0 || starts.has(found)) continue;
      starts.add(found);
      ranges.push([found + shift, found + shift + (e - s)]);
    }
    const text = `${start > 0 ? '…' : ''}${excerpt.trim()}${end < plain.length ? '…' : ''}`;
    fragments.push({ text, ranges });
  }
  return fragments;
}
