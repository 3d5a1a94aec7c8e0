/**
 * One search over the index's notes, reading terms through a `TermSource`:
 * the term table once every posting is made, or postings scanned from the
 * texts before that. Both give the same answer.
 */
import { normalizeTerm, wordTokens } from '../model';
import { noteStemOf } from '../vault';
import type { IndexEntry } from './entry';
import { buildFragments } from './fragments';
import { normalizeSearchText } from './normalize';
import type { SearchQuery } from './query';
import { RankedSet, TopK, hasFilters, kthLargest, makeHit, prepareFilters, round2, type PreparedFilters } from './ranking';
import { cappedCount, slotOf } from './postings';
import type { Slot } from './slot';
import type { TermSource } from './term-source';
import type { SearchHit } from './types';

export const PREFIX_LIMIT = 64;

/** What a search reads of the index besides terms. */
export interface SearchScope {
  readonly slots: readonly (Slot | null)[];
  /** Every note by id, in index order. */
  readonly notes: ReadonlyMap<string, IndexEntry>;
  slotOf(id: string): number | undefined;
  readonly encryptedCount: number;
}

/** The words a search reads terms of: the query's terms, the words inside its phrases, its exclusions. */
export function termWordsOf(query: SearchQuery): string[] {
  const filters = query.filters ?? {};
  const words = wordTokens(query.text ?? '').map((token) => token.term);
  for (const phrase of (filters.phrases ?? []).map(normalizeTerm)) {
    for (const token of wordTokens(phrase)) if (token.start > 0) words.push(token.term);
  }
  for (const word of (filters.exclude ?? []).map(normalizeTerm)) if (word !== '') words.push(word);
  return words;
}

/** `noteMatchesFilters` on the index's own normalised tags and paths. */
function passes(slot: Slot, filters: PreparedFilters): boolean {
  const meta = slot.entry.meta;
  if (filters.before !== undefined && !(meta.updatedAt < filters.before)) return false;
  if (filters.after !== undefined && !(meta.updatedAt >= filters.after)) return false;
  for (const wanted of filters.tags) {
    const nested = `${wanted}/`;
    if (!slot.tags.some((tag) => tag === wanted || tag.startsWith(nested))) return false;
  }
  if (filters.folders !== null) {
    const path = (slot.pathKey ??= normalizeTerm(meta.path));
    if (!filters.folders.some((folder) => path.startsWith(`${folder}/`))) return false;
  }
  for (const value of filters.has) {
    if (value === 'image' && !meta.hasImage) return false;
    if (value === 'file' && !meta.hasFile) return false;
    if (value === 'todo' && !meta.hasTodo) return false;
    if (value === 'link' && !meta.hasLink) return false;
  }
  return true;
}

/** Per-slot scratch of a search, kept between searches and left zeroed by each. */
interface TermScratch {
  /** How many of the query's terms a slot matched so far. */
  matched: Int32Array;
  score: Float64Array;
  inTitle: Uint8Array;
  weight: Float64Array;
  /** The slots the first term matched, in the order met (the only entries a search changes). */
  first: Int32Array;
  /** The slots a later term matched among those. */
  later: Int32Array;
}

function termScratch(size: number): TermScratch {
  return {
    matched: new Int32Array(size),
    score: new Float64Array(size),
    inTitle: new Uint8Array(size),
    weight: new Float64Array(size),
    first: new Int32Array(size),
    later: new Int32Array(size),
  };
}

/** A list of slots in the order a search met them. */
interface SlotList {
  slots: Int32Array;
  count: number;
}

/** A candidate whose score still waits for its text to be read (its phrases, its exclusions). */
interface Deferred {
  slot: number;
  /** Its place among the candidates as the search met them (the last word on equal hits). */
  seq: number;
  /** The score with every phrase not in the title found in the text: the most it can reach, and its score then. */
  score: number;
  updatedAt: number;
  /** The phrases not in the title: each must be in the text, else the note goes. */
  inText: string[];
  /** Whether an exclusion must still be looked for in the text. */
  excludeInText: boolean;
}

const PHRASE_IN_TITLE = 20;
const PHRASE_IN_TEXT = 6;

export class SearchRunner {
  private scratch = termScratch(0);
  private readonly ranked = new RankedSet();
  private readonly top = new TopK();
  private floorScratch = new Float64Array(0);

  /** Per-slot scratch of a search, kept between searches and left zeroed by each. */
  private scratchFor(slotCount: number): TermScratch {
    if (this.scratch.matched.length < slotCount) this.scratch = termScratch(Math.max(slotCount, this.scratch.matched.length * 2, 1024));
    return this.scratch;
  }

  /**
   * The slots every term matches (exactly or as a prefix, in the title or the text), with each
   * term's points summed into the scratch's `score`, which the caller clears through `first`.
   */
  private matchTerms(source: TermSource, slots: readonly (Slot | null)[], terms: readonly string[], needles: string[]): { found: SlotList; first: SlotList } {
    const scratch = this.scratchFor(slots.length);
    const { matched: matchedTerms, score: termScore, inTitle, weight } = scratch;
    const first: SlotList = { slots: scratch.first, count: 0 };
    let found = first;
    for (let t = 0; t < terms.length; t++) {
      const touched: SlotList = t === 0 ? first : { slots: scratch.later, count: 0 };
      const list = touched.slots;
      // The term itself at full weight, then the other terms it starts at half weight.
      const walk = (id: number, share: number) => {
        const title = source.titleOf(id);
        if (title) {
          const data = title.data;
          for (let i = 0; i < title.length; i++) {
            const slot = data[i];
            if (matchedTerms[slot] !== t || slots[slot] === null) continue;
            if (inTitle[slot] === 0 && weight[slot] === 0) list[touched.count++] = slot;
            inTitle[slot] = 1;
          }
        }
        const body = source.bodyOf(id);
        if (body) {
          const data = body.data;
          for (let i = 0; i < body.length; i++) {
            const slot = slotOf(data[i]);
            if (matchedTerms[slot] !== t || slots[slot] === null) continue;
            if (inTitle[slot] === 0 && weight[slot] === 0) list[touched.count++] = slot;
            // The capped count: a weight counts up to 10 in the score, which half the cap passes already.
            weight[slot] += cappedCount(data[i]) * share;
          }
        }
      };
      const exact = source.idOf(terms[t]);
      if (exact !== undefined) {
        needles.push(terms[t]);
        walk(exact, 1);
      }
      for (const other of source.prefixTerms(terms[t], PREFIX_LIMIT)) {
        if (other === terms[t]) continue;
        needles.push(other);
        walk(source.idOf(other)!, 0.5);
      }
      for (let i = 0; i < touched.count; i++) {
        const slot = list[i];
        const w = weight[slot];
        termScore[slot] += (inTitle[slot] ? 10 : 0) + (w > 0 ? 2 + Math.min(w, 10) * 0.2 : 0);
        matchedTerms[slot] = t + 1;
        inTitle[slot] = 0;
        weight[slot] = 0;
      }
      found = touched;
      if (touched.count === 0) break;
    }
    return { found, first };
  }

  /** The limit-th best of the candidates' scores, or null when every candidate makes the hits. */
  private floorOf(candidates: SlotList, scores: Float64Array, limit: number): number | null {
    const n = candidates.count;
    if (limit <= 0 || n <= limit) return null;
    if (this.floorScratch.length < n) this.floorScratch = new Float64Array(Math.max(n, this.floorScratch.length * 2));
    const values = this.floorScratch;
    for (let i = 0; i < n; i++) values[i] = scores[candidates.slots[i]];
    return kthLargest(values, n, limit);
  }

  run(scope: SearchScope, source: TermSource, query: SearchQuery, limit: number): SearchHit[] {
    const filters = query.filters ?? {};
    const terms = wordTokens(query.text ?? '').map((token) => token.term);
    const phrases = (filters.phrases ?? []).map(normalizeTerm).filter((phrase) => phrase !== '');
    const exclusions = (filters.exclude ?? []).map(normalizeTerm).filter((word) => word !== '');

    const prepared = prepareFilters(filters);
    const slots = scope.slots;
    const slotCount = slots.length;
    // Notes that can hold every phrase, judged by the words inside the phrases.
    let allowed: Uint8Array | null = null;
    for (const phrase of phrases) {
      const mask = phraseSlots(source, phrase, slotCount);
      if (mask === null) continue;
      if (allowed === null) allowed = mask;
      else for (let i = 0; i < slotCount; i++) allowed[i] &= mask[i];
    }
    const needles: string[] = [...phrases];
    let candidates: SlotList;
    let termScore: Float64Array | null = null;
    let first: SlotList | null = null;
    if (terms.length > 0) {
      const matched = this.matchTerms(source, slots, terms, needles);
      candidates = matched.found;
      first = matched.first;
      termScore = this.scratch.score;
    } else {
      const all = new Int32Array(slotCount);
      let count = 0;
      for (let slot = 0; slot < slotCount; slot++) {
        if (slots[slot] !== null && (allowed === null || allowed[slot] === 1)) all[count++] = slot;
      }
      candidates = { slots: all, count };
    }

    // Scores as far as the cheap tests go: the terms, the filters, the phrases and exclusions in
    // the title and among the note's terms. A note whose score waits for its text is deferred with
    // the most it can reach, and its text is read only while that can still make the hits.
    const ranked = this.ranked;
    ranked.reset(candidates.count);
    const deferred: Deferred[] = [];
    const noScoring = terms.length === 0 && phrases.length === 0;
    // Words alone (what typing mostly gives): the scores are known already, and the notes below the
    // limit-th best score cannot make the hits, so their records are never read.
    const floor = termScore !== null && phrases.length === 0 && exclusions.length === 0 && !hasFilters(prepared) ? this.floorOf(candidates, termScore, limit) : null;
    for (let i = 0; i < candidates.count; i++) {
      if (floor !== null && termScore![candidates.slots[i]] < floor) continue;
      const slotNo = candidates.slots[i];
      const slot = slots[slotNo];
      if (slot === null || (allowed !== null && allowed[slotNo] === 0)) continue;
      const { entry } = slot;
      if (entry.meta.encrypted || !passes(slot, prepared)) continue;
      // Phrase points in the order of the phrases, as the score has always been summed.
      let score = noScoring ? 1 : termScore ? termScore[slotNo] : 0;
      let inText: string[] | null = null;
      for (const phrase of phrases) {
        if (entry.normalizedTitle.includes(phrase)) score += PHRASE_IN_TITLE;
        else {
          score += PHRASE_IN_TEXT;
          (inText ??= []).push(phrase);
        }
      }
      let excluded = false;
      for (const word of exclusions) {
        const id = source.idOf(word);
        if ((id !== undefined && source.noteHas(slotNo, id)) || entry.normalizedTitle.includes(word)) {
          excluded = true;
          break;
        }
      }
      if (excluded) continue;
      if (inText === null && exclusions.length === 0) ranked.push(slotNo, score, entry.meta.updatedAt, i);
      else deferred.push({ slot: slotNo, seq: i, score, updatedAt: entry.meta.updatedAt, inText: inText ?? [], excludeInText: exclusions.length > 0 });
    }
    if (termScore !== null && first !== null) {
      const matchedTerms = this.scratch.matched;
      for (let i = 0; i < first.count; i++) {
        const slot = first.slots[i];
        matchedTerms[slot] = 0;
        termScore[slot] = 0;
      }
    }

    const top = this.top;
    top.reset(ranked, limit);
    for (let at = 0, settled = ranked.size; at < settled; at++) top.offer(at);
    if (deferred.length > 0) {
      // In the order they would rank were their texts to hold what they need: once one of them
      // would not rank before the worst hit kept, none of the rest would.
      deferred.sort((a, b) => b.score - a.score || b.updatedAt - a.updatedAt || a.seq - b.seq);
      for (const candidate of deferred) {
        if (top.full && (top.worst < 0 || !ranksBefore(candidate, ranked, top.worst))) break;
        if (!holdsInText(slots[candidate.slot]!.entry, candidate, exclusions)) continue;
        top.offer(ranked.push(candidate.slot, candidate.score, candidate.updatedAt, candidate.seq));
      }
    }

    const hits: SearchHit[] = top.ordered().map((at) => {
      const entry = slots[ranked.slots[at]]!.entry;
      return makeHit(entry.meta, round2(ranked.scores[at]), () => {
        const plain = entry.plain;
        return buildFragments(plain, entry.normalized ?? normalizeSearchText(plain), needles);
      });
    });

    if ((terms.length > 0 || phrases.length > 0) && scope.encryptedCount > 0 && hits.length < limit) {
      const words = [...terms, ...phrases];
      for (const entry of scope.notes.values()) {
        if (hits.length >= limit) break;
        if (!entry.meta.encrypted || !passes(slots[scope.slotOf(entry.meta.id)!]!, prepared)) continue;
        const stem = normalizeTerm(noteStemOf(entry.meta.path));
        if (!words.some((word) => stem.includes(word))) continue;
        hits.push({ note: entry.meta, score: 0, fragments: [], encryptedPlaceholder: true });
      }
    }
    return hits;
  }
}

/** Whether a deferred candidate, once its text holds what it needs, ranks before a candidate of the set. */
function ranksBefore(candidate: Deferred, ranked: RankedSet, at: number): boolean {
  if (candidate.score !== ranked.scores[at]) return candidate.score > ranked.scores[at];
  if (candidate.updatedAt !== ranked.times[at]) return candidate.updatedAt > ranked.times[at];
  return candidate.seq < ranked.seqs[at];
}

/** Whether a deferred candidate's text holds every phrase it still needs and none of the exclusions. */
function holdsInText(entry: IndexEntry, candidate: Deferred, exclusions: readonly string[]): boolean {
  const includes = (needle: string) => entry.normalizedIncludes(needle);
  if (!candidate.inText.every(includes)) return false;
  return !(candidate.excludeInText && exclusions.some(includes));
}

/**
 * The slots that can hold a phrase, or null when its words tell nothing.
 * A phrase may start or end inside a word; a word of it with a non-word
 * character before it starts a word of the note, so it is a term of the note
 * (when a non-word character follows it as well) or the start of one (at
 * the end of the phrase).
 */
function phraseSlots(source: TermSource, phrase: string, slotCount: number): Uint8Array | null {
  let mask: Uint8Array | null = null;
  for (const token of wordTokens(phrase)) {
    if (token.start === 0) continue;
    const terms = token.end < phrase.length ? [token.term] : source.prefixTerms(token.term, Number.POSITIVE_INFINITY);
    const these = new Uint8Array(slotCount);
    for (const term of terms) {
      const id = source.idOf(term);
      if (id === undefined) continue;
      const title = source.titleOf(id);
      if (title) for (let i = 0; i < title.length; i++) these[title.data[i]] = 1;
      const body = source.bodyOf(id);
      if (body) for (let i = 0; i < body.length; i++) these[slotOf(body.data[i])] = 1;
    }
    if (mask === null) mask = these;
    else for (let i = 0; i < slotCount; i++) mask[i] &= these[i];
  }
  return mask;
}
