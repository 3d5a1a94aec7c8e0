/**
 * The terms a search reads while the index's own postings are still being
 * made: postings of the query's words read from the notes' texts. What was
 * read is kept for the next search (a longer word reads from the scan of its
 * start) until a note changes, and a scan can start while the search box
 * still waits for the typing to stop.
 */
import { COUNT_CAP, bodyEntry } from './postings';
import type { Slot } from './slot';
import { hasSorted, type Postings, type TermSource } from './term-source';
import { lowerBound } from './terms';
import { TextScan, type Found, type ScanPart } from './text-scan';

export class ScannedTerms implements TermSource {
  private readonly ids = new Map<string, number>();
  private readonly sorted: string[];
  private readonly titles: (Postings | null)[] = [];
  private readonly bodies: (Postings | null)[] = [];

  constructor(found: ReadonlyMap<string, Found>) {
    this.sorted = [...found.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
    for (const term of this.sorted) {
      const entry = found.get(term)!;
      this.ids.set(term, this.titles.length);
      this.titles.push(entry.title.length > 0 ? { data: Int32Array.from(entry.title), length: entry.title.length } : null);
      if (entry.slots.length === 0) this.bodies.push(null);
      else {
        const data = new Int32Array(entry.slots.length);
        let big: Map<number, number> | null = null;
        for (let i = 0; i < entry.slots.length; i++) {
          data[i] = bodyEntry(entry.slots[i], entry.counts[i]);
          if (entry.counts[i] >= COUNT_CAP) (big ??= new Map()).set(entry.slots[i], entry.counts[i]);
        }
        this.bodies.push({ data, length: entry.slots.length, big });
      }
    }
  }

  idOf(term: string): number | undefined {
    return this.ids.get(term);
  }

  prefixTerms(prefix: string, limit: number): string[] {
    const out: string[] = [];
    const sorted = this.sorted;
    for (let i = lowerBound(sorted, prefix); i < sorted.length && out.length < limit && sorted[i].startsWith(prefix); i++) out.push(sorted[i]);
    return out;
  }

  titleOf(id: number): Postings | null {
    return this.titles[id] ?? null;
  }

  bodyOf(id: number): Postings | null {
    return this.bodies[id] ?? null;
  }

  noteHas(slot: number, id: number): boolean {
    const title = this.titles[id];
    const body = this.bodies[id];
    return (title != null && hasSorted(title.data, slot, title.length)) || (body != null && hasSorted(body.data, slot, body.length, true));
  }
}

/** Scans kept for the notes as they are; the index drops it whenever a note changes. */
export class ScanCache {
  /** Each scanned prefix with its terms. */
  private readonly parts = new Map<string, ScanPart>();
  /** A scan started ahead of a search, read in background steps. */
  private job: TextScan | null = null;

  /** The kept scan a prefix can be read from (that of the prefix or of a start of it). */
  private covering(prefix: string): ScanPart | undefined {
    for (let end = prefix.length; end > 0; end--) {
      const part = this.parts.get(prefix.slice(0, end));
      if (part !== undefined) return part;
    }
    return undefined;
  }

  private missing(prefixes: readonly string[]): string[] {
    return prefixes.filter((prefix) => this.covering(prefix) === undefined);
  }

  /** Starts a scan of the prefixes not read yet; answers whether there is background work. */
  prepare(prefixes: readonly string[]): boolean {
    const missing = this.missing(prefixes);
    if (missing.length === 0) return this.job !== null;
    // A scan under way for the start of each word still serves (the box grew by a letter).
    const job = this.job;
    if (job === null || !missing.every((prefix) => job.prefixes.some((started) => prefix.startsWith(started)))) this.job = new TextScan(missing);
    return true;
  }

  get pending(): boolean {
    return this.job !== null;
  }

  /** One background step of the scan under way, until the deadline. */
  step(slots: readonly (Slot | null)[], deadline: number): void {
    const job = this.job;
    if (job !== null && job.run(slots, deadline)) this.finish(job);
  }

  private finish(job: TextScan): void {
    for (const [prefix, part] of job.results()) this.parts.set(prefix, part);
    if (this.job === job) this.job = null;
  }

  /** The terms of the prefixes (as `scanPrefixes` gives them), scanning what is not kept yet. */
  termsOf(slots: readonly (Slot | null)[], prefixes: readonly string[]): ScannedTerms {
    const job = this.job;
    if (job !== null) {
      // The scan under way was started for this search's words, as they were typed; one for other words goes.
      const serves = this.missing(prefixes).some((prefix) => job.prefixes.some((started) => prefix.startsWith(started)));
      if (serves) {
        job.run(slots);
        this.finish(job);
      } else this.job = null;
    }
    const missing = this.missing(prefixes);
    if (missing.length > 0) {
      const job = new TextScan(missing);
      job.run(slots);
      this.finish(job);
    }
    const found = new Map<string, Found>();
    for (const prefix of prefixes) {
      for (const [term, entry] of this.covering(prefix)!) if (term.startsWith(prefix)) found.set(term, entry);
    }
    return new ScannedTerms(found);
  }
}
