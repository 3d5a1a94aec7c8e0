/**
 * The in-memory full-text index of the open vault. It is also the store's
 * table of notes by id and by path, the source of tag counts and backlinks.
 */
import type { NoteRecord } from '../model';
import { normalizeTerm, plainText, splitFrontmatter } from '../model';
import { eachInSteps, normalizeVaultPath, type StepOptions } from '../vault';
import { normalizeSearchText } from './normalize';
import { NoteTermCounter } from './note-terms';
import type { SearchQuery } from './query';
import { outRefsOfBody } from './refs';
import { IndexEntry } from './entry';
import { BulkPostings } from './bulk-postings';
import { TermTable } from './terms';
import { PREFIX_LIMIT, SearchRunner, termWordsOf, type SearchScope } from './search-core';
import type { Slot } from './slot';
import { MAX_SLOTS, slotOf } from './postings';
import { NO_NUMBERS, codeAscending, eachAscending } from './ascending';
import { countAt, hasSorted, type Postings, type TermSource } from './term-source';
import { ScanCache } from './scanned-terms';
import { prepareScanTables, scanPrefixes } from './text-scan';
import type { IndexInput, IndexedNote, SearchHit, SearchMode, SearchSnapshot, TagCount, TermCandidates } from './types';

export const DEFAULT_SEARCH_LIMIT = 200;
/** The longest stretch of term work, in milliseconds, that one background step of a snapshot load takes. */
const SLICE_MS = 5;
/**
 * The same for a scan a search waits for: longer (still short of a long task), so that the
 * scan is mostly done when the search is due.
 */
const SCAN_SLICE_MS = 20;
/** How long after a change its note's texts are packed: a burst of saves packs only the last text. */
const COMPACT_DELAY_MS = 1000;
const ruCollator = new Intl.Collator('ru');

/**
 * One note as a snapshot holds it: its record, its plain text and the keys it links to. The plain
 * text is put together when the element is read (written out), one note at a time, not for every
 * note at once while the snapshot is taken; the entry it reads from is the note's as of that moment.
 */
function snapshotElement(entry: IndexEntry): SearchSnapshot['notes'][number] {
  return {
    meta: entry.meta,
    get plain() {
      return entry.plain;
    },
    refs: entry.outRefs,
  };
}

export class SearchIndex {
  /** Every indexed note by id, in index order (a note added again moves to the end). */
  readonly notes = new Map<string, IndexEntry>();
  private readonly byPath = new Map<string, string>();
  private readonly slotOfId = new Map<string, number>();
  private slots: (Slot | null)[] = [];
  private readonly terms_ = new TermTable();
  private readonly tagPostings = new Map<string, Set<string>>();
  /** Which notes link to a key: most keys are linked from one or two notes, so plain lists. */
  private readonly refIndex = new Map<string, string[]>();
  /**
   * A snapshot load leaves `refIndex` to be made from the entries' links when backlinks are first
   * asked for: an open shows the list without that work. Meanwhile changes leave it alone; made
   * later in index order, its lists are those that inserting each note would have made.
   */
  private refsPending = false;
  private encryptedCount = 0;
  private mode: SearchMode = 'speed';
  private readonly isLive = (slot: number) => this.slots[slot] !== null;
  private readonly counter = new NoteTermCounter();
  /**
   * After a snapshot load, the first slot whose term postings may still be
   * missing (null once they are all made). Notes are listed, looked up and
   * changed meanwhile; whatever reads terms makes the rest first.
   */
  private pendingFrom: number | null = null;
  /** Then the lists being made in background steps; the notes do not change until they are in. */
  private filling: BulkPostings | null = null;
  private sliceTimer: ReturnType<typeof setTimeout> | null = null;
  /** Entries whose texts are still to take their lasting form (`IndexEntry.compact`), and the step that will. */
  private readonly uncompacted = new Set<IndexEntry>();
  private compactTimer: ReturnType<typeof setTimeout> | null = null;
  /** While postings are being made: what searches read from the texts, dropped whenever a note changes. */
  private scans: ScanCache | null = null;
  /** Whether the tables of a scan of the texts are made. */
  private scanTables = false;

  constructor(mode: SearchMode = 'speed') {
    this.mode = mode;
  }

  get indexMode(): SearchMode {
    return this.mode;
  }

  setMode(mode: SearchMode): void {
    if (mode === this.mode) return;
    this.mode = mode;
    this.scans = null;
    for (const entry of this.notes.values()) {
      if (mode === 'memory' || entry.meta.encrypted) entry.keep(null);
      else entry.keep(entry.plain);
    }
  }

  normalizedOf(entry: IndexedNote): string {
    return entry.normalized ?? normalizeSearchText(entry.plain);
  }

  // ---- contents ----

  /** Adds (or replaces) a note; `input` is its plain text and links when the caller found them already. */
  add(record: NoteRecord, input?: IndexInput): void {
    // Each change takes a new slot: before their numbers outgrow a posting's, the notes are numbered anew.
    if (this.slots.length >= MAX_SLOTS - 1) this.rebuild(this.all);
    this.terms_.beginChange();
    this.addRecord(record, input);
  }

  private addRecord(record: NoteRecord, input?: IndexInput): void {
    if (record.encrypted) {
      this.insert({ ...record }, '', []);
      return;
    }
    if (input !== undefined) {
      this.insert({ ...record }, input.plain, input.outRefs);
      return;
    }
    const { body } = splitFrontmatter(record.body ?? '');
    this.insert({ ...record }, plainText(body), outRefsOfBody(record.path, body));
  }

  update(record: NoteRecord, input?: IndexInput): void {
    this.add(record, input);
  }

  remove(id: string): void {
    if (this.filling !== null) this.ensurePostings();
    const slot = this.detach(id);
    if (slot !== null) this.dropPostings(slot);
  }

  /** Takes a note out of every map and marks its slot dead; its term postings stay until `dropPostings`. */
  private detach(id: string): Slot | null {
    const slotNo = this.slotOfId.get(id);
    const entry = this.notes.get(id);
    if (slotNo === undefined || entry === undefined) return null;
    const slot = this.slots[slotNo]!;
    this.scans = null;
    this.notes.delete(id);
    this.slotOfId.delete(id);
    const pathKey = normalizeVaultPath(entry.meta.path);
    if (this.byPath.get(pathKey) === id) this.byPath.delete(pathKey);
    this.slots[slotNo] = null;
    if (entry.meta.encrypted) this.encryptedCount--;
    for (const tag of slot.tags) this.dropFrom(this.tagPostings, tag, id);
    for (const key of entry.outRefs) {
      const list = this.refIndex.get(key);
      if (list === undefined) continue;
      const at = list.indexOf(id);
      if (at >= 0) list.splice(at, 1);
      if (list.length === 0) this.refIndex.delete(key);
    }
    return slot;
  }

  /** Marks a dead slot's entries in its own term postings: the work of its terms only. */
  private dropPostings(slot: Slot): void {
    eachAscending(slot.titleTerms, (term) => this.terms_.removeTitle(term, this.isLive));
    eachAscending(slot.bodyTerms, (term) => this.terms_.removeBody(term, this.isLive));
  }

  /**
   * Empties the index and adds the records in order. As with a snapshot load,
   * records, tags and links are in at once; the term postings are made in
   * short background steps, or all at once by whatever needs them first.
   */
  rebuild(records: Iterable<NoteRecord>, inputOf?: (record: NoteRecord) => IndexInput | undefined): void {
    this.clear();
    this.terms_.beginBulk();
    this.pendingFrom = 0;
    try {
      for (const record of records) this.addRecord(record, inputOf?.(record));
    } finally {
      this.scheduleSlices();
    }
  }

  /** Installs every posting list of a bulk load, each at its exact size (filling what a background step left). */
  private endBulk(): void {
    const terms = this.terms_;
    if (!terms.inBulk) return;
    const bulk = this.filling ?? new BulkPostings(terms.capacity);
    this.filling = null;
    this.scans = null;
    bulk.run(this.slots);
    terms.endBulk(bulk.title, bulk.body);
  }

  private clear(): void {
    this.cancelSlices();
    this.uncompacted.clear();
    this.scans = null;
    this.pendingFrom = null;
    this.filling = null;
    this.notes.clear();
    this.byPath.clear();
    this.slotOfId.clear();
    this.slots = [];
    this.terms_.clear();
    this.tagPostings.clear();
    this.refIndex.clear();
    this.refsPending = false;
    this.encryptedCount = 0;
  }

  private dropFrom(map: Map<string, Set<string>>, key: string, id: string): void {
    const set = map.get(key);
    if (set === undefined) return;
    set.delete(id);
    if (set.size === 0) map.delete(key);
  }

  private insert(meta: NoteRecord, plain: string, outRefs: string[]): void {
    if (this.filling !== null) this.ensurePostings();
    const pathKey = normalizeVaultPath(meta.path);
    // A note whose id changed while its path stayed leaves no entry of the old id behind. It goes
    // whole before the note's own entry is taken out: a list compacted while two dead entries wait
    // to be counted would count one of them twice, and later free a term that notes still hold.
    const holder = this.byPath.get(pathKey);
    if (holder !== undefined && holder !== meta.id) this.remove(holder);
    const previous = this.detach(meta.id);
    try {
      this.place(meta, pathKey, plain, outRefs);
    } finally {
      // Dropped after the new entry is in, so terms the note keeps are never freed and made again.
      if (previous !== null) this.dropPostings(previous);
    }
  }

  private place(meta: NoteRecord, pathKey: string, plain: string, outRefs: string[]): void {
    const encrypted = meta.encrypted === true;
    const normalizedTitle = encrypted ? '' : normalizeSearchText(meta.title);
    const speed = this.mode === 'speed' && !encrypted;
    const entry = new IndexEntry(meta, speed ? plain : null, null, normalizedTitle, encrypted ? [] : outRefs);
    const slotNo = this.slots.length;
    this.scans = null;
    const slot: Slot = {
      entry,
      titleTerms: NO_NUMBERS,
      bodyTerms: NO_NUMBERS,
      bulkCounts: null,
      unindexed: null,
      tags: [],
      pathKey: null,
      textKind: 0,
    };
    this.slots.push(slot);
    this.notes.set(meta.id, entry);
    this.slotOfId.set(meta.id, slotNo);
    this.byPath.set(pathKey, meta.id);
    if (encrypted) {
      this.encryptedCount++;
      return;
    }
    if (this.pendingFrom === null) this.makeTerms(slotNo, slot, plain);
    else slot.unindexed = plain;

    const tags = new Set<string>();
    for (const tag of meta.tags ?? []) tags.add(normalizeTerm(tag));
    slot.tags = [...tags];
    for (const tag of slot.tags) this.addTo(this.tagPostings, tag, meta.id);
    if (!this.refsPending) this.addRefs(entry);
  }

  private addRefs(entry: IndexEntry): void {
    for (const key of entry.outRefs) {
      const list = this.refIndex.get(key);
      if (list === undefined) this.refIndex.set(key, [entry.meta.id]);
      else list.push(entry.meta.id);
    }
  }

  /** Makes the links left by a snapshot load, in index order. */
  private ensureRefs(): void {
    if (!this.refsPending) return;
    this.refsPending = false;
    for (const entry of this.notes.values()) this.addRefs(entry);
  }

  /**
   * The note's title and body terms, into the postings (or kept for the end of a bulk load). Its
   * texts then take their lasting form, now (`compactNow`, a background step of a load) or in a later
   * background step, so that a save or a search waiting for the postings does not wait for that too.
   */
  private makeTerms(slotNo: number, slot: Slot, plain: string, compactNow = false): void {
    const terms = this.terms_;
    const titleIds = this.counter.titleTerms(terms, slot.entry.meta.title);
    slot.titleTerms = codeAscending(titleIds);
    // A normalised copy made already is read; otherwise the terms are read from the text itself.
    const body = this.counter.bodyTerms(terms, plain, slot.entry.normalizedIfKept(plain));
    slot.bodyTerms = codeAscending(body.ids);
    if (compactNow) slot.entry.compact();
    else this.compactSoon(slot.entry);
    if (terms.inBulk) {
      slot.bulkCounts = body.counts;
      return;
    }
    for (const id of titleIds) terms.addTitle(id, slotNo);
    for (let i = 0; i < body.ids.length; i++) terms.addBody(body.ids[i], slotNo, body.counts[i]);
  }

  // ---- postings deferred by a snapshot load ----

  /** Whether term postings of a snapshot load are still being made. */
  get postingsPending(): boolean {
    return this.pendingFrom !== null || this.filling !== null;
  }

  /**
   * Stops the background steps of a snapshot load, for an index about to be dropped; postings
   * still missing are then made by the first read that needs them.
   */
  stopBackgroundWork(): void {
    this.cancelSlices();
    if (this.compactTimer !== null) clearTimeout(this.compactTimer);
    this.compactTimer = null;
    this.uncompacted.clear();
  }

  /** Makes every posting still missing; what reads terms calls it first. */
  private ensurePostings(): void {
    if (!this.postingsPending) return;
    this.cancelSlices();
    if (this.pendingFrom !== null) this.makePendingTerms(Number.POSITIVE_INFINITY);
    this.pendingFrom = null;
    this.endBulk();
  }

  /** Makes the terms of waiting notes in slot order until the deadline. */
  private makePendingTerms(deadline: number): void {
    const slots = this.slots;
    let slotNo = this.pendingFrom!;
    while (slotNo < slots.length) {
      const slot = slots[slotNo++];
      if (slot !== null && slot.unindexed !== null) {
        const plain = slot.unindexed;
        slot.unindexed = null;
        this.makeTerms(slotNo - 1, slot, plain, deadline !== Number.POSITIVE_INFINITY);
      }
      // Each note can be long: the deadline is looked at after every one.
      if (deadline !== Number.POSITIVE_INFINITY && performance.now() >= deadline) break;
    }
    this.pendingFrom = slotNo;
  }

  /** One background step: terms of waiting notes, then (once they all have terms) the lists. */
  private step(deadline: number): void {
    if (this.scans?.pending) {
      this.scans.step(this.slots, deadline);
      return;
    }
    // First what a scan of the texts reads through, for a search that comes before the postings.
    if (this.mode === 'speed' && !this.scanTables) {
      this.scanTables = prepareScanTables(deadline);
      return;
    }
    if (this.filling === null && this.pendingFrom! < this.slots.length) {
      this.makePendingTerms(deadline);
      return;
    }
    this.pendingFrom = null;
    this.filling ??= new BulkPostings(this.terms_.capacity);
    if (this.filling.run(this.slots, deadline)) this.endBulk();
  }

  /** Goes on making postings in short steps between other work. */
  private scheduleSlices(): void {
    if (this.sliceTimer !== null || !this.postingsPending) return;
    // A timer, not a message channel: in the desktop web view a channel's message passes through another
    // process and waits longer than a clamped timer does.
    this.sliceTimer = setTimeout(() => {
      this.sliceTimer = null;
      if (!this.postingsPending) return;
      this.step(performance.now() + (this.scans?.pending ? SCAN_SLICE_MS : SLICE_MS));
      this.scheduleSlices();
    }, 0);
  }

  /** Puts the entry's texts in their lasting form in a background step a little later. */
  private compactSoon(entry: IndexEntry): void {
    this.uncompacted.add(entry);
    this.compactTimer ??= setTimeout(() => this.compactStep(), COMPACT_DELAY_MS);
  }

  private compactStep(): void {
    this.compactTimer = null;
    const deadline = performance.now() + SLICE_MS;
    for (const entry of this.uncompacted) {
      this.uncompacted.delete(entry);
      // An entry replaced or removed meanwhile is let go as it is.
      if (this.notes.get(entry.meta.id) === entry) entry.compact();
      if (performance.now() >= deadline) break;
    }
    if (this.uncompacted.size > 0) this.compactTimer = setTimeout(() => this.compactStep(), 0);
  }

  private cancelSlices(): void {
    if (this.sliceTimer === null) return;
    clearTimeout(this.sliceTimer);
    this.sliceTimer = null;
  }

  private addTo(map: Map<string, Set<string>>, key: string, id: string): void {
    let set = map.get(key);
    if (set === undefined) map.set(key, (set = new Set()));
    set.add(id);
  }

  // ---- lookups ----

  /** The records in index order. */
  get all(): NoteRecord[] {
    // One pass into an array of the final size: called after every change of a large vault.
    const out = new Array<NoteRecord>(this.notes.size);
    let at = 0;
    for (const entry of this.notes.values()) out[at++] = entry.meta;
    return out;
  }

  get size(): number {
    return this.notes.size;
  }

  get(id: string): NoteRecord | undefined {
    return this.notes.get(id)?.meta;
  }

  byPathLookup(path: string): NoteRecord | undefined {
    const id = this.byPath.get(normalizeVaultPath(path));
    return id === undefined ? undefined : this.notes.get(id)?.meta;
  }

  /** The records that carry the tag or a tag nested under it. */
  byTag(tag: string): NoteRecord[] {
    const wanted = normalizeTerm(tag.startsWith('#') ? tag.slice(1) : tag);
    const ids = new Set<string>();
    for (const [key, set] of this.tagPostings) {
      if (key === wanted || key.startsWith(`${wanted}/`)) for (const id of set) ids.add(id);
    }
    return this.all.filter((record) => ids.has(record.id));
  }

  /** The records whose path lies under the folder; every record for the root. */
  byFolder(folder: string): NoteRecord[] {
    const normal = normalizeVaultPath(folder);
    if (normal === '') return this.all;
    const prefix = `${normal}/`;
    return this.all.filter((record) => normalizeVaultPath(record.path).startsWith(prefix));
  }

  /** The notes that link to the note, newest change first. */
  backlinks(id: string): NoteRecord[] {
    const entry = this.notes.get(id);
    if (entry === undefined) return [];
    this.ensureRefs();
    const ids = new Set<string>();
    for (const key of entry.refKeys) for (const other of this.refIndex.get(key) ?? []) if (other !== id) ids.add(other);
    const records: NoteRecord[] = [];
    for (const other of ids) {
      const record = this.notes.get(other)?.meta;
      if (record) records.push(record);
    }
    return records.sort((a, b) => b.updatedAt - a.updatedAt);
  }

  /** Every tag with its number of notes, most frequent first, ties in Russian collation. */
  tagFrequencies(): TagCount[] {
    return [...this.tagPostings]
      .map(([tag, ids]) => ({ tag, count: ids.size }))
      .sort((a, b) => b.count - a.count || ruCollator.compare(a.tag, b.tag));
  }

  terms(): string[] {
    this.ensurePostings();
    return [...this.terms_.sortedTerms()];
  }

  prefixTerms(prefix: string, limit = PREFIX_LIMIT): string[] {
    this.ensurePostings();
    return this.terms_.prefixTerms(prefix, limit);
  }

  candidatesForTerm(term: string): TermCandidates {
    this.ensurePostings();
    const title = new Set<string>();
    const body = new Map<string, number>();
    const matched = this.expandTerm(term, (slotNo, inTitle, weight) => {
      const id = this.slots[slotNo]!.entry.meta.id;
      if (inTitle) title.add(id);
      if (weight > 0) body.set(id, (body.get(id) ?? 0) + weight);
    });
    return { title, body, matched };
  }

  /**
   * Walks the postings of a term and of the other terms it starts (at half
   * weight), calling back per live posting; answers the matched terms.
   */
  private expandTerm(term: string, visit: (slot: number, inTitle: boolean, weight: number) => void): string[] {
    const matched: string[] = [];
    const slots = this.slots;
    const walk = (id: number, weight: number) => {
      const title = this.terms_.title[id];
      if (title) {
        const data = title.data;
        for (let i = 0; i < title.length; i++) if (slots[data[i]] !== null) visit(data[i], true, 0);
      }
      const body = this.terms_.body[id];
      if (body) {
        for (let i = 0; i < body.length; i++) {
          const slot = slotOf(body.data[i]);
          if (slots[slot] !== null) visit(slot, false, countAt(body, i) * weight);
        }
      }
    };
    const exact = this.terms_.idOf(term);
    if (exact !== undefined) {
      matched.push(term);
      walk(exact, 1);
    }
    for (const other of this.terms_.prefixTerms(term, PREFIX_LIMIT)) {
      if (other === term) continue;
      matched.push(other);
      walk(this.terms_.idOf(other)!, 0.5);
    }
    return matched;
  }

  // ---- search ----

  private readonly runner = new SearchRunner();

  /** The term table as a search reads it. */
  private readonly table: TermSource = {
    idOf: (term) => this.terms_.idOf(term),
    prefixTerms: (prefix, limit) => this.terms_.prefixTerms(prefix, limit),
    titleOf: (id): Postings | null => this.terms_.title[id] ?? null,
    bodyOf: (id): Postings | null => this.terms_.body[id] ?? null,
    noteHas: (slotNo, id) => {
      // Posting lists hold their slots in ascending order (a note takes a new slot whenever it changes).
      const body = this.terms_.body[id];
      const title = this.terms_.title[id];
      return (body != null && hasSorted(body.data, slotNo, body.length, true)) || (title != null && hasSorted(title.data, slotNo, title.length));
    },
  };

  search(query: SearchQuery, limit = DEFAULT_SEARCH_LIMIT): SearchHit[] {
    const scope: SearchScope = { slots: this.slots, notes: this.notes, slotOf: (id) => this.slotOfId.get(id), encryptedCount: this.encryptedCount };
    return this.runner.run(scope, this.termsFor(query), query, limit);
  }

  /**
   * The terms a search reads: the table, or, while its postings are still
   * being made, the postings of the query's own words read from the kept
   * plain texts ("speed" mode), which answer the same.
   */
  private termsFor(query: SearchQuery): TermSource {
    const prefixes = this.scannable(query);
    if (prefixes !== null) return (this.scans ??= new ScanCache()).termsOf(this.slots, prefixes);
    this.ensurePostings();
    return this.table;
  }

  /** The prefixes a search of the query would read from the texts, or null when it reads the table. */
  private scannable(query: SearchQuery): string[] | null {
    if (!this.postingsPending || this.mode !== 'speed') return null;
    return scanPrefixes(termWordsOf(query));
  }

  /**
   * Starts reading, in background steps, the postings a search of the query
   * will need while the index's own are still being made; the search box
   * calls it as the query is typed, before its search is due.
   */
  prepareSearch(query: SearchQuery): void {
    const prefixes = this.scannable(query);
    if (prefixes !== null && (this.scans ??= new ScanCache()).prepare(prefixes)) this.scheduleSlices();
  }

  // ---- snapshot ----

  toJSON(): SearchSnapshot {
    const notes: SearchSnapshot['notes'] = [];
    for (const entry of this.notes.values()) notes.push(snapshotElement(entry));
    return { version: 1, notes };
  }

  /**
   * `toJSON`, made in steps between which the page has its thread. A note that changes meanwhile
   * may be taken before or after its change: the caller tells by its own record of changes.
   */
  async toJSONInSteps(options?: StepOptions): Promise<SearchSnapshot> {
    const notes: SearchSnapshot['notes'] = [];
    await eachInSteps(this.notes.values(), (entry) => notes.push(snapshotElement(entry)), options);
    return { version: 1, notes };
  }

  /**
   * Loads a snapshot; true only when every element was taken. A snapshot of
   * another version or shape is refused and leaves the index as it was.
   * Records, tags and links are taken at once; the term postings are made
   * in short background steps, or all at once by whatever reads terms first.
   */
  loadSnapshot(data: unknown): boolean {
    if (typeof data !== 'object' || data === null || Array.isArray(data)) return false;
    const snapshot = data as { version?: unknown; notes?: unknown };
    if (snapshot.version !== 1 || !Array.isArray(snapshot.notes)) return false;
    try {
      this.clear();
      this.terms_.beginBulk();
      this.pendingFrom = 0;
      this.refsPending = true;
      // Many notes link to one key: each key text is kept once, not once per note that holds it.
      const keys = new Map<string, string>();
      const keyOf = (key: string) => {
        const known = keys.get(key);
        if (known !== undefined) return known;
        keys.set(key, key);
        return key;
      };
      for (const element of snapshot.notes as unknown[]) {
        if (typeof element !== 'object' || element === null) return false;
        const { meta, plain, refs } = element as { meta?: unknown; plain?: unknown; refs?: unknown };
        if (typeof meta !== 'object' || meta === null || Array.isArray(meta) || typeof plain !== 'string') return false;
        const record = meta as NoteRecord;
        if (typeof record.id !== 'string' || typeof record.path !== 'string') return false;
        if (typeof record.title !== 'string') record.title = '';
        if (!Array.isArray(record.tags)) record.tags = [];
        const outRefs = Array.isArray(refs) ? refs.filter((ref): ref is string => typeof ref === 'string').map(keyOf) : [];
        this.insert({ ...record }, record.encrypted ? '' : plain, outRefs);
      }
      return this.notes.size === snapshot.notes.length;
    } catch {
      this.clear();
      return false;
    } finally {
      this.scheduleSlices();
    }
  }
}
