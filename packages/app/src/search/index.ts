export { SearchIndex, DEFAULT_SEARCH_LIMIT } from './search-index';
export type { IndexInput, IndexedNote, SearchHit, SearchMode, SearchSnapshot, SearchSnapshotNote, TagCount, TermCandidates } from './types';
export { normalizeSearchText, isWordCharAt } from './normalize';
export { tokenizeQuery, parseQuery, formatQuery, parseDateWord } from './query';
export type { SearchQuery, SearchFilters, ContentFilter, QueryToken } from './query';
export { noteMatchesFilters, tagMatches, folderMatches } from './filters';
export { buildFragments } from './fragments';
export type { SearchFragment } from './fragments';
export { refKeysOf, outRefsOf, outRefsFromLinks, indexInputOf } from './refs';
