/** Ranking helpers of a search: prepared filters, rounding, lazy hits and the selection of the best candidates. */
import type { NoteRecord } from '../model';
import { normalizeTerm } from '../model';
import { normalizeVaultPath } from '../vault';
import type { SearchFragment } from './fragments';
import type { SearchFilters } from './query';
import type { SearchHit } from './types';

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

/** Whether the prepared filters can turn a note away. */
export function hasFilters(filters: PreparedFilters): boolean {
  return filters.before !== undefined || filters.after !== undefined || filters.tags.length > 0 || filters.folders !== null || filters.has.length > 0;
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

/**
 * The scored candidates of one search: slot, score, change time and the order the search met them,
 * side by side in typed arrays kept between searches, so a search of many thousands of candidates
 * makes no record per candidate.
 */
export class RankedSet {
  slots = new Int32Array(0);
  scores = new Float64Array(0);
  times = new Float64Array(0);
  /** The order in which the search met each candidate. */
  seqs = new Int32Array(0);
  size = 0;

  /** Empties the set, with room for `capacity` candidates. */
  reset(capacity: number): void {
    this.size = 0;
    if (this.slots.length >= capacity) return;
    const room = Math.max(capacity, this.slots.length * 2, 1024);
    this.slots = new Int32Array(room);
    this.scores = new Float64Array(room);
    this.times = new Float64Array(room);
    this.seqs = new Int32Array(room);
  }

  push(slot: number, score: number, updatedAt: number, seq: number): number {
    const at = this.size++;
    this.slots[at] = slot;
    this.scores[at] = score;
    this.times[at] = updatedAt;
    this.seqs[at] = seq;
    return at;
  }

  /** Whether candidate a ranks before candidate b: higher score, then newer change, then met first. */
  before(a: number, b: number): boolean {
    const scores = this.scores;
    if (scores[a] !== scores[b]) return scores[a] > scores[b];
    const times = this.times;
    if (times[a] !== times[b]) return times[a] > times[b];
    return this.seqs[a] < this.seqs[b];
  }
}

/**
 * The best `limit` candidates of a set (positions into it), kept in a heap whose root is the worst
 * of them; `ordered` answers them best first.
 */
export class TopK {
  private heap = new Int32Array(0);
  private count = 0;
  private set: RankedSet | null = null;
  private limit = 0;

  reset(set: RankedSet, limit: number): void {
    this.set = set;
    this.limit = Math.max(0, limit);
    this.count = 0;
    if (this.heap.length < this.limit) this.heap = new Int32Array(this.limit);
  }

  get full(): boolean {
    return this.count >= this.limit;
  }

  /** The worst candidate kept (the one a better one would push out), or -1 while none is. */
  get worst(): number {
    return this.count > 0 ? this.heap[0] : -1;
  }

  offer(at: number): void {
    const set = this.set!;
    const heap = this.heap;
    if (this.limit === 0) return;
    if (this.count < this.limit) {
      let i = this.count++;
      // Up while the parent ranks before: the root stays the worst.
      while (i > 0) {
        const parent = (i - 1) >> 1;
        if (!set.before(heap[parent], at)) break;
        heap[i] = heap[parent];
        i = parent;
      }
      heap[i] = at;
      return;
    }
    if (!set.before(at, heap[0])) return;
    let i = 0;
    const n = this.count;
    for (;;) {
      const left = 2 * i + 1;
      if (left >= n) break;
      const right = left + 1;
      let worse = left;
      if (right < n && set.before(heap[left], heap[right])) worse = right;
      if (!set.before(at, heap[worse])) break;
      heap[i] = heap[worse];
      i = worse;
    }
    heap[i] = at;
  }

  /** The kept candidates, best first. */
  ordered(): number[] {
    const set = this.set!;
    const out = Array.from(this.heap.subarray(0, this.count));
    return out.sort((a, b) => (a === b ? 0 : set.before(a, b) ? -1 : 1));
  }
}

/**
 * The k-th largest of the first n values (1 ≤ k ≤ n), found in place: the values are reordered.
 * A quickselect, linear on average.
 */
export function kthLargest(values: Float64Array, n: number, k: number): number {
  let lo = 0;
  let hi = n - 1;
  const target = k - 1;
  while (lo < hi) {
    const pivot = values[(lo + hi) >> 1];
    let i = lo;
    let j = hi;
    while (i <= j) {
      while (values[i] > pivot) i++;
      while (values[j] < pivot) j--;
      if (i <= j) {
        const t = values[i];
        values[i] = values[j];
        values[j] = t;
        i++;
        j--;
      }
    }
    if (target <= j) hi = j;
    else if (target >= i) lo = i;
    else return values[target];
  }
  return values[target];
}
