/** Filters of a query: dates, tags, folders and content. */
import type { NoteRecord } from '../model';
import { normalizeTerm } from '../model';
import { normalizeVaultPath } from '../vault';
import type { SearchFilters } from './query';

/** A filter tag (one "#" dropped) matches a note tag equal to it or nested under it. */
export function tagMatches(filterTag: string, noteTags: readonly string[]): boolean {
  const wanted = normalizeTerm(filterTag.startsWith('#') ? filterTag.slice(1) : filterTag);
  const nested = `${wanted}/`;
  return noteTags.some((tag) => {
    const have = normalizeTerm(tag);
    return have === wanted || have.startsWith(nested);
  });
}

/** A folder filter matches its folder and everything below it, in any letter case; "" matches all. */
export function folderMatches(folder: string, path: string): boolean {
  const normal = normalizeVaultPath(folder);
  if (normal === '') return true;
  return normalizeTerm(path).startsWith(`${normalizeTerm(normal)}/`);
}

export function noteMatchesFilters(record: NoteRecord, filters: SearchFilters): boolean {
  if (filters.before !== undefined && !(record.updatedAt < filters.before)) return false;
  if (filters.after !== undefined && !(record.updatedAt >= filters.after)) return false;
  if (filters.tag && filters.tag.length > 0) {
    for (const tag of filters.tag) if (!tagMatches(tag, record.tags)) return false;
  }
  if (filters.folder && filters.folder.length > 0) {
    if (!filters.folder.some((folder) => folderMatches(folder, record.path))) return false;
  }
  for (const value of filters.has ?? []) {
    if (value === 'image' && !record.hasImage) return false;
    if (value === 'file' && !record.hasFile) return false;
    if (value === 'todo' && !record.hasTodo) return false;
    if (value === 'link' && !record.hasLink) return false;
  }
  return true;
}
