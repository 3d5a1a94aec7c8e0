/**
 * Turns one note's title and plain text into term numbers of the term table:
 * the title's terms once each, and the body's terms with their counts, both
 * sorted by term number. The scratch arrays live on between notes.
 */
import { wordTokens } from '../model';
import { IntList } from './intlist';
import { bmpWordFoldTable, bmpWordTable, foldsByCharacter, normalizeSearchText } from './normalize';
import type { TermTable } from './terms';

function sortedIds(ids: Iterable<number>): Int32Array {
  const out = Int32Array.from(ids);
  out.sort();
  return out;
}

export interface BodyTerms {
  /** Sorted term numbers. */
  ids: Int32Array;
  /** The count of each term, in the order of `ids`. */
  counts: Int32Array;
}

export class NoteTermCounter {
  /** The note that last saw a term, and its count there. */
  private seen = new Int32Array(1024);
  private counts = new Int32Array(1024);
  private stamp = 0;
  private readonly found = new IntList();

  titleTerms(terms: TermTable, title: string): Int32Array {
    const ids = new Set<number>();
    for (const token of wordTokens(title)) ids.add(terms.intern(token.term));
    return sortedIds(ids);
  }

  /** The body's terms, one dictionary lookup per word; `lower` is `normalizeSearchText(plain)` when the caller has it. */
  bodyTerms(terms: TermTable, plain: string, lower: string | null): BodyTerms {
    const stamp = ++this.stamp;
    const found = this.found;
    found.clear();
    const count = (id: number) => {
      if (id >= this.seen.length) this.grow(terms.capacity);
      if (this.seen[id] !== stamp) {
        this.seen[id] = stamp;
        this.counts[id] = 1;
        found.push(id);
      } else this.counts[id]++;
    };
    if (lower === null && foldsByCharacter(plain)) terms.internFoldedRuns(plain, bmpWordFoldTable(), count);
    else {
      lower ??= normalizeSearchText(plain);
      if (lower.length !== plain.length || !terms.internWordRuns(lower, bmpWordTable(), count)) {
        for (const token of wordTokens(plain)) count(terms.intern(token.term));
      }
    }
    const ids = found.items.slice(0, found.length);
    ids.sort();
    const counts = new Int32Array(ids.length);
    for (let i = 0; i < ids.length; i++) counts[i] = this.counts[ids[i]];
    return { ids, counts };
  }

  private grow(capacity: number): void {
    const size = Math.max(capacity + 1, this.seen.length * 2);
    const seen = new Int32Array(size);
    seen.set(this.seen);
    const counts = new Int32Array(size);
    counts.set(this.counts);
    this.seen = seen;
    this.counts = counts;
  }
}
