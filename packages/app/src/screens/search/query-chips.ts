/** The search screen's chips: toggling one rewrites the query, and the active filters described in words. */
import type { UiStrings } from '../../i18n';
import { normalizeTerm } from '../../model/text';
import { formatQuery, type ContentFilter, type SearchQuery } from '../../search';

export const CONTENT_CHIPS: readonly ContentFilter[] = ['image', 'file', 'todo', 'link'];

export type Chip = { kind: 'tag'; value: string } | { kind: 'has'; value: ContentFilter };

export function chipActive(query: SearchQuery, chip: Chip): boolean {
  if (chip.kind === 'tag') {
    const tag = normalizeTerm(chip.value);
    return query.filters.tag?.some((written) => normalizeTerm(written) === tag) ?? false;
  }
  return query.filters.has?.includes(chip.value) ?? false;
}

/** The query text after a chip's toggle: an active chip drops its whole filter, an inactive one becomes the only value. */
export function toggleChip(query: SearchQuery, chip: Chip): string {
  const filters = { ...query.filters };
  if (chip.kind === 'tag') {
    if (chipActive(query, chip)) delete filters.tag;
    else filters.tag = [chip.value];
  } else if (chipActive(query, chip)) {
    delete filters.has;
  } else {
    filters.has = [chip.value];
  }
  return formatQuery({ text: query.text, filters });
}

export function filterDescriptions(query: SearchQuery, strings: Pick<UiStrings, 'search'>): string[] {
  const { filters: names, hasValues } = strings.search;
  const { filters } = query;
  const out: string[] = [];
  for (const tag of filters.tag ?? []) out.push(`${names.tag}: #${tag}`);
  for (const folder of filters.folder ?? []) out.push(`${names.folder}: ${folder}`);
  for (const value of filters.has ?? []) out.push(`${names.has}: ${hasValues[value]}`);
  if (filters.before !== undefined || filters.after !== undefined) out.push(names.period);
  return out;
}
