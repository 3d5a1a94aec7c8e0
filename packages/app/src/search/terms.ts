/**
 * The term dictionary of the index: term numbers, their title and body
 * postings, and the sorted term list. Terms are looked up straight from the
 * text being indexed (an open-addressing table hashed on the characters), so
 * indexing a word makes no string unless the word is new.
 */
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

function hashRange(text: string, start: number, end: number): number {
  let h = 0x811c9dc5;
  for (let i = start; i < end; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return h | 0;
}

const SURROGATE = /[\ud800-\udfff]/;

function normalizeFolded(text: string, start: number, end: number, fold: Uint16Array): string {
  let out = '';
  for (let i = start; i < end; i++) out += String.fromCharCode(fold[text.charCodeAt(i)]);
  return out;
}

/** New terms of one change beyond which the sorted list is rebuilt rather than patched. */
const PATCH_LIMIT = 256;

export class TermTable {
  /** Term number + 1 per table position; 0 is empty. */
  private table = new Int32Array(1 << 12);
  private hashes = new Int32Array(1 << 11);
  readonly texts: (string | null)[] = [];
  readonly title: (PostingList | null)[] = [];
  readonly body: (PostingList | null)[] = [];
  private readonly free: number[] = [];
  private count = 0;
  private sorted: string[] | null = null;
  private patches = 0;

  get size(): number {
    return this.count;
  }

  /** One past the highest term number in use. */
  get capacity(): number {
    return this.texts.length;
  }

  clear(): void {
    this.table = new Int32Array(1 << 12);
    this.hashes = new Int32Array(1 << 11);
    this.texts.length = 0;
    this.title.length = 0;
    this.body.length = 0;
    this.free.length = 0;
    this.count = 0;
    this.sorted = null;
    this.bulk = false;
  }

  /** Starts one change: the sorted list may take a bounded number of patches. */
  beginChange(): void {
    this.patches = 0;
  }

  /** Drops the sorted list (a bulk load rebuilds it on the next need). */
  dropSorted(): void {
    this.sorted = null;
  }

  private find(text: string, start: number, end: number, hash: number): number {
    const mask = this.table.length - 1;
    const length = end - start;
    for (let p = hash & mask; ; p = (p + 1) & mask) {
      const entry = this.table[p];
      if (entry === 0) return -1 - p;
      const id = entry - 1;
      if (this.hashes[id] === hash) {
        const term = this.texts[id]!;
        if (term.length === length && text.startsWith(term, start)) return id;
      }
    }
  }

  /** The number of a term, or undefined. */
  idOf(term: string): number | undefined {
    const found = this.find(term, 0, term.length, hashRange(term, 0, term.length));
    return found >= 0 ? found : undefined;
  }

  /** The number of the term text[start, end), made when it is new. */
  internRange(text: string, start: number, end: number): number {
    const hash = hashRange(text, start, end);
    const found = this.find(text, start, end, hash);
    if (found >= 0) return found;
    return this.create(start === 0 && end === text.length ? text : text.slice(start, end), hash, -1 - found);
  }

  /**
   * Interns every maximal run of word characters of a text and calls back
   * with its term number; runs are scanned, hashed and looked up in one pass.
   * Answers false (having done nothing) when the text holds surrogates,
   * which the caller then tokenises the general way.
   */
  internWordRuns(text: string, table: Uint8Array, visit: (id: number) => void): boolean {
    if (SURROGATE.test(text)) return false;
    const n = text.length;
    let i = 0;
    while (i < n) {
      let c = text.charCodeAt(i);
      if (table[c] === 0) {
        i++;
        continue;
      }
      const start = i;
      let h = 0x811c9dc5;
      do {
        h = Math.imul(h ^ c, 16777619);
        c = ++i < n ? text.charCodeAt(i) : 0;
      } while (i < n && table[c] === 1);
      h |= 0;
      const found = this.find(text, start, i, h);
      visit(found >= 0 ? found : this.create(text.slice(start, i), h, -1 - found));
    }
    return true;
  }

  /**
   * `internWordRuns` of `normalizeSearchText(text)`, read from the text itself
   * through the fold table (see `foldsByCharacter` for the texts it suits):
   * no normalised copy is made.
   */
  internFoldedRuns(text: string, fold: Uint16Array, visit: (id: number) => void): void {
    const n = text.length;
    let i = 0;
    while (i < n) {
      let f = fold[text.charCodeAt(i)];
      if (f === 0) {
        i++;
        continue;
      }
      const start = i;
      let h = 0x811c9dc5;
      do {
        h = Math.imul(h ^ f, 16777619);
        f = ++i < n ? fold[text.charCodeAt(i)] : 0;
      } while (f !== 0);
      h |= 0;
      const found = this.findFolded(text, start, i, h, fold);
      visit(found >= 0 ? found : this.create(normalizeFolded(text, start, i, fold), h, -1 - found));
    }
  }

  private findFolded(text: string, start: number, end: number, hash: number, fold: Uint16Array): number {
    const mask = this.table.length - 1;
    const length = end - start;
    for (let p = hash & mask; ; p = (p + 1) & mask) {
      const entry = this.table[p];
      if (entry === 0) return -1 - p;
      const id = entry - 1;
      if (this.hashes[id] !== hash) continue;
      const term = this.texts[id]!;
      if (term.length !== length) continue;
      let k = 0;
      while (k < length && term.charCodeAt(k) === fold[text.charCodeAt(start + k)]) k++;
      if (k === length) return id;
    }
  }

  intern(term: string): number {
    return this.internRange(term, 0, term.length);
  }

  private create(term: string, hash: number, position: number): number {
    const id = this.free.length > 0 ? this.free.pop()! : this.texts.length;
    if (id >= this.hashes.length) {
      const hashes = new Int32Array(this.hashes.length * 2);
      hashes.set(this.hashes);
      this.hashes = hashes;
    }
    this.texts[id] = term;
    this.hashes[id] = hash;
    this.title[id] = null;
    this.body[id] = null;
    this.table[position] = id + 1;
    this.count++;
    if (this.count * 2 > this.table.length) this.rehash(this.table.length * 2);
    if (this.sorted !== null) {
      if (++this.patches > PATCH_LIMIT) this.sorted = null;
      else this.sorted.splice(lowerBound(this.sorted, term), 0, term);
    }
    return id;
  }

  private rehash(size: number): void {
    const old = this.table;
    this.table = new Int32Array(size);
    const mask = size - 1;
    for (let i = 0; i < old.length; i++) {
      const entry = old[i];
      if (entry === 0) continue;
      let p = this.hashes[entry - 1] & mask;
      while (this.table[p] !== 0) p = (p + 1) & mask;
      this.table[p] = entry;
    }
  }

  private bulk = false;

  /** Starts a bulk load on an empty table: postings are installed at its end with `endBulk`. */
  beginBulk(): void {
    this.bulk = true;
    this.sorted = null;
  }

  get inBulk(): boolean {
    return this.bulk;
  }

  /** Installs the postings built for a bulk load; terms left without any are freed. */
  endBulk(title: (PostingList | null)[], body: (PostingList | null)[]): void {
    if (!this.bulk) return;
    this.bulk = false;
    for (let id = 0; id < this.texts.length; id++) {
      if (this.texts[id] === null) continue;
      this.title[id] = title[id] ?? null;
      this.body[id] = body[id] ?? null;
      this.release(id);
    }
    this.sorted = null;
  }

  addTitle(id: number, slot: number): void {
    (this.title[id] ??= new PostingList(false)).push(slot);
  }

  addBody(id: number, slot: number, count: number): void {
    (this.body[id] ??= new PostingList(true)).push(slot, count);
  }

  removeTitle(id: number, isLive: (slot: number) => boolean): void {
    if (this.inBulk) return;
    const list = this.title[id];
    if (list && list.markDead(isLive)) {
      this.title[id] = null;
      this.release(id);
    }
  }

  removeBody(id: number, isLive: (slot: number) => boolean): void {
    if (this.inBulk) return;
    const list = this.body[id];
    if (list && list.markDead(isLive)) {
      this.body[id] = null;
      this.release(id);
    }
  }

  /** Frees a term that no posting holds any more. */
  private release(id: number): void {
    if (this.title[id] !== null || this.body[id] !== null) return;
    const term = this.texts[id]!;
    // Remove from the table, shifting later entries of the probe run back.
    const mask = this.table.length - 1;
    let p = this.hashes[id] & mask;
    while (this.table[p] !== id + 1) p = (p + 1) & mask;
    this.table[p] = 0;
    for (let q = (p + 1) & mask; this.table[q] !== 0; q = (q + 1) & mask) {
      const entry = this.table[q];
      const home = this.hashes[entry - 1] & mask;
      // The entry may move into the hole when its home does not lie in (p, q].
      if ((q > p && (home <= p || home > q)) || (q < p && home <= p && home > q)) {
        this.table[p] = entry;
        this.table[q] = 0;
        p = q;
      }
    }
    this.texts[id] = null;
    this.free.push(id);
    this.count--;
    if (this.sorted !== null) {
      const at = lowerBound(this.sorted, term);
      if (this.sorted[at] === term) this.sorted.splice(at, 1);
    }
  }

  /** Every term, sorted by UTF-16 code units. */
  sortedTerms(): readonly string[] {
    if (this.sorted === null) {
      const all: string[] = [];
      for (const term of this.texts) if (term !== null) all.push(term);
      this.sorted = all.sort(compareCodeUnits);
    }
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
}
