/** The search box: the query with its delayed search, the results, and the remembered queries. */
import { DEFAULT_SEARCH_LIMIT, parseQuery, type SearchFilters, type SearchQuery } from '../search';
import { prefKeys } from '../state';
import { lengthBucket } from '../usage';
import type { AppController } from './controller';

/** What the search uses of the controller. */
export type SearchContext = Pick<AppController, 'getState' | 'patch' | 'vault' | 'now' | 'persistPref' | 'track'>;

/** The search runs this long after the last keystroke. */
export const SEARCH_DELAY_MS = 120;
/** Shorter free text than this searches nothing, unless the query has a filter. */
export const MIN_QUERY_CHARS = 2;
export const RECENT_QUERY_LIMIT = 8;

function hasFilter(filters: SearchFilters): boolean {
  return Object.values(filters).some((value) => value !== undefined && (!Array.isArray(value) || value.length > 0));
}

export class SearchOps {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly c: SearchContext) {}

  setQuery(text: string): void {
    this.c.patch({ query: text });
    this.stop();
    this.timer = setTimeout(() => {
      this.timer = null;
      this.runSearch(text);
    }, SEARCH_DELAY_MS);
    // While the search waits, the index may read ahead what it will need (right after an open).
    const query = this.searchable(text);
    if (query !== null) this.c.vault?.index.prepareSearch(query);
  }

  /** The parsed query, or null when the text searches nothing. */
  private searchable(text: string): SearchQuery | null {
    const query = parseQuery(text, this.c.now());
    return query.text.trim().length < MIN_QUERY_CHARS && !hasFilter(query.filters) ? null : query;
  }

  runSearch(text: string): void {
    const store = this.c.vault;
    const query = this.searchable(text);
    if (store === null || query === null) {
      this.c.patch({ results: [] });
      return;
    }
    const results = store.index.search(query, DEFAULT_SEARCH_LIMIT);
    this.c.patch({ results });
    // Only the sizes leave the device, never the query.
    this.c.track('note_searched', { query_length_bucket: lengthBucket(query.text.length), results_count: results.length });
  }

  rememberQuery(text: string): void {
    const query = text.trim();
    if (query === '') return;
    const previous = this.c.getState().recentQueries.filter((known) => known !== query);
    const recentQueries = [query, ...previous].slice(0, RECENT_QUERY_LIMIT);
    this.c.patch({ recentQueries });
    this.c.persistPref(prefKeys.recent, recentQueries);
  }

  /** Drops a search that is due. */
  stop(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
