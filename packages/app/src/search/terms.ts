/** The term dictionary of the index: term numbers, their title and body postings, and the sorted term list. */
import { PostingList } from './postings';

function compareCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

/** The first position in a sorted list whose term is not less than the text. */
export function lowerBound(sorted: readonly string[], text: string): number {
  let lo = 0;
  let hi = sorted.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (sorted[mid] < text) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** New terms of one change beyond which the sorted list is rebuilt rather than patched. */
const PATCH_LIMIT = 256;

export class TermTable {
  private readonly ids = new Map<string, number>();
  readonly texts: string[] = [];
  readonly title: (PostingList | null)[] = [];
  readonly body: (PostingList | null)[] = [];
  private readonly free: number[] = [];
  private sorted: string[] | null = null;
  private patches = 0;

  get size(): number {
    return this.ids.size;
  }

  idOf(term: string): number | undefined {
    return this.ids.get(term);
  }

  clear(): void {
    this.ids.clear();
    this.texts.length = 0;
    this.title.length = 0;
    this.body.length = 0;
    this.free.length = 0;
    this.sorted = null;
  }

  /** Starts one change: the sorted list may take a bounded number of patches. */
  beginChange(): void {
    this.patches = 0;
  }

  /** Drops the sorted list (a bulk load rebuilds it on the next need). */
  dropSorted(): void {
    this.sorted = null;
  }

  private intern(term: string): number {
    let id = this.ids.get(term);
    if (id !== undefined) return id;
    id = this.free.length > 0 ? this.free.pop()! : this.texts.length;
    this.ids.set(term, id);
    this.texts[id] = term;
    this.title[id] = null;
    this.body[id] = null;
    if (this.sorted !== null) {
      if (++this.patches > PATCH_LIMIT) this.sorted = null;
      else this.sorted.splice(lowerBound(this.sorted, term), 0, term);
    }
    return id;
  }

  addTitle(term: string, slot: number): number {
    const id = this.intern(term);
    (this.title[id] ??= new PostingList(false)).push(slot);
    return id;
  }

  addBody(term: string, slot: number, count: number): number {
    const id = this.intern(term);
    (this.body[id] ??= new PostingList(true)).push(slot, count);
    return id;
  }

  removeTitle(id: number, isLive: (slot: number) => boolean): void {
    const list = this.title[id];
    if (list && list.markDead(isLive)) {
      this.title[id] = null;
      this.release(id);
    }
  }

  removeBody(id: number, isLive: (slot: number) => boolean): void {
    const list = this.body[id];
    if (list && list.markDead(isLive)) {
      this.body[id] = null;
      this.release(id);
    }
  }

  private release(id: number): void {
    if (this.title[id] !== null || this.body[id] !== null) return;
    const term = this.texts[id];
    this.ids.delete(term);
    this.free.push(id);
    if (this.sorted !== null) {
      const at = lowerBound(this.sorted, term);
      if (this.sorted[at] === term) this.sorted.splice(at, 1);
    }
  }

  /** Every term, sorted by UTF-16 code units. */
  sortedTerms(): readonly string[] {
    if (this.sorted === null) this.sorted = [...this.ids.keys()].sort(compareCodeUnits);
    return this.sorted;
  }

  /** The terms that start with the prefix, at most limit, in sorted order. */
  prefixTerms(prefix: string, limit: number): string[] {
    const sorted = this.sortedTerms();
    const out: string[] = [];
    for (let i = lowerBound(sorted, prefix); i < sorted.length && out.length < limit && sorted[i].startsWith(prefix); i++) {
      out.push(sorted[i]);
    }
    return out;
  }

  /** Gives back spare posting capacity after a bulk load. */
  trim(): void {
    for (const list of this.title) list?.trim();
    for (const list of this.body) list?.trim();
  }
}
