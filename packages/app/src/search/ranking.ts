/** Ranking helpers of a search: prepared filters, rounding, lazy hits and the top-k selection. */
import type { NoteRecord } from '../model';
import { normalizeTerm } from '../model';
import { normalizeVaultPath } from '../vault';
import type { SearchFragment } from './fragments';
import type { SearchFilters } from './query';
import type { IndexedNote, SearchHit } from './types';

/** The filters of one search, normalised once. */
export interface PreparedFilters {
  before?: number;
  after?: number;
  tags: string[];
  folders: string[] | null;
  has: readonly string[];
}

export function prepareFilters(filters: SearchFilters): PreparedFilters {
  const folders = filters.folder && filters.folder.length > 0 ? filters.folder.map((folder) => normalizeTerm(normalizeVaultPath(folder))) : null;
  return {
    before: filters.before,
    after: filters.after,
    tags: (filters.tag ?? []).map((tag) => normalizeTerm(tag.startsWith('#') ? tag.slice(1) : tag)),
    // An empty folder matches every note, and so does the whole filter then.
    folders: folders && !folders.includes('') ? folders : null,
    has: filters.has ?? [],
  };
}

export function round2(score: number): number {
  return Math.floor(score * 100 + 0.5 + 1e-9) / 100;
}

/**
 * A hit whose fragments are built when first read. The getter is the hit's
 * own enumerable property, so a copy of the hit ({ ...hit }) carries them.
 */
export function makeHit(note: NoteRecord, score: number, fragments: () => SearchFragment[]): SearchHit {
  let built: SearchFragment[] | null = null;
  return {
    note,
    score,
    encryptedPlaceholder: false,
    get fragments(): SearchFragment[] {
      if (built === null) built = fragments();
      return built;
    },
  };
}

/** The best hits by score, then newest change, at most limit of them. */
export function topHits<T extends { entry: IndexedNote; score: number; updatedAt: number }>(scored: T[], limit: number): T[] {
  const better = (a: T, b: T) => b.score - a.score || b.updatedAt - a.updatedAt;
  if (scored.length <= limit * 4 || limit <= 0) return scored.sort(better).slice(0, Math.max(0, limit));
  // A bounded heap keeps the work near linear for large candidate sets.
  const heap: T[] = [];
  const worseFirst = (i: number, j: number) => better(heap[i], heap[j]) > 0;
  const swap = (i: number, j: number) => {
    const t = heap[i];
    heap[i] = heap[j];
    heap[j] = t;
  };
  const down = (i: number) => {
    for (;;) {
      const l = 2 * i + 1;
      const r = l + 1;
      let m = i;
      if (l < heap.length && worseFirst(l, m)) m = l;
      if (r < heap.length && worseFirst(r, m)) m = r;
      if (m === i) return;
      swap(i, m);
      i = m;
    }
  };
  for (const item of scored) {
    if (heap.length < limit) {
      heap.push(item);
      for (let i = heap.length - 1; i > 0; ) {
        const p = (i - 1) >> 1;
        if (!worseFirst(i, p)) break;
        swap(i, p);
        i = p;
      }
    } else if (better(item, heap[0]) < 0) {
      heap[0] = item;
      down(0);
    }
  }
  return heap.sort(better);
}
