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
import { makeHit, prepareFilters, round2, topHits, type PreparedFilters } from './ranking';
import type { Slot } from './slot';
import type { TermSource } from './term-source';
import type { IndexedNote, SearchHit } from './types';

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

export class SearchRunner {
  private scratch = { matched: new Int32Array(0), score: new Float64Array(0), inTitle: new Uint8Array(0), weight: new Float64Array(0) };

  /** Per-slot scratch of a search, kept between searches and left zeroed by each. */
  private scratchFor(slotCount: number) {
    if (this.scratch.matched.length < slotCount) {
      const size = Math.max(slotCount, this.scratch.matched.length * 2, 1024);
      this.scratch = { matched: new Int32Array(size), score: new Float64Array(size), inTitle: new Uint8Array(size), weight: new Float64Array(size) };
    }
    return this.scratch;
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
    let candidates: number[];
    let termScore: Float64Array | null = null;
    /** The slots of the first term: the only ones whose scratch entries a search changes. */
    let firstTouched: number[] = [];
    const needles: string[] = [...phrases];

    if (terms.length > 0) {
      // Per term: the union of its title and body postings; kept are the slots matched by every term so far.
      const scratch = this.scratchFor(slotCount);
      const matchedTerms = scratch.matched;
      termScore = scratch.score;
      const { inTitle, weight } = scratch;
      let current: number[] = [];
      for (let t = 0; t < terms.length; t++) {
        const touched: number[] = [];
        const matched: string[] = [];
        // The term itself at full weight, then the other terms it starts at half weight.
        const walk = (id: number, share: number) => {
          const title = source.titleOf(id);
          if (title) {
            const data = title.data;
            for (let i = 0; i < title.length; i++) {
              const slot = data[i];
              if (matchedTerms[slot] !== t || slots[slot] === null) continue;
              if (inTitle[slot] === 0 && weight[slot] === 0) touched.push(slot);
              inTitle[slot] = 1;
            }
          }
          const body = source.bodyOf(id);
          if (body) {
            const data = body.data;
            const end = body.length * 2;
            for (let i = 0; i < end; i += 2) {
              const slot = data[i];
              if (matchedTerms[slot] !== t || slots[slot] === null) continue;
              if (inTitle[slot] === 0 && weight[slot] === 0) touched.push(slot);
              weight[slot] += data[i + 1] * share;
            }
          }
        };
        const exact = source.idOf(terms[t]);
        if (exact !== undefined) {
          matched.push(terms[t]);
          walk(exact, 1);
        }
        for (const other of source.prefixTerms(terms[t], PREFIX_LIMIT)) {
          if (other === terms[t]) continue;
          matched.push(other);
          walk(source.idOf(other)!, 0.5);
        }
        needles.push(...matched);
        const next: number[] = [];
        for (const slot of touched) {
          const w = weight[slot];
          termScore[slot] += (inTitle[slot] ? 10 : 0) + (w > 0 ? 2 + Math.min(w, 10) * 0.2 : 0);
          matchedTerms[slot] = t + 1;
          inTitle[slot] = 0;
          weight[slot] = 0;
          next.push(slot);
        }
        current = next;
        if (t === 0) firstTouched = next;
        if (current.length === 0) break;
      }
      candidates = current;
    } else {
      candidates = [];
      for (let slot = 0; slot < slotCount; slot++) {
        if (slots[slot] !== null && (allowed === null || allowed[slot] === 1)) candidates.push(slot);
      }
    }

    const scored: { entry: IndexedNote; score: number; updatedAt: number }[] = [];
    for (const slotNo of candidates) {
      const slot = slots[slotNo];
      if (slot === null || (allowed !== null && allowed[slotNo] === 0)) continue;
      const { entry } = slot;
      if (entry.meta.encrypted || !passes(slot, prepared)) continue;
      let score = termScore ? termScore[slotNo] : 0;
      let normalized: string | null = null;
      let keep = true;
      for (const phrase of phrases) {
        if (entry.normalizedTitle.includes(phrase)) score += 20;
        else if ((normalized ??= normalizedOf(entry)).includes(phrase)) score += 6;
        else {
          keep = false;
          break;
        }
      }
      if (!keep) continue;
      for (const word of exclusions) {
        const id = source.idOf(word);
        if (
          (id !== undefined && source.noteHas(slotNo, id)) ||
          entry.normalizedTitle.includes(word) ||
          (normalized ??= normalizedOf(entry)).includes(word)
        ) {
          keep = false;
          break;
        }
      }
      if (!keep) continue;
      if (terms.length === 0 && phrases.length === 0) score = 1;
      scored.push({ entry, score, updatedAt: entry.meta.updatedAt });
    }

    if (termScore !== null) {
      const matchedTerms = this.scratch.matched;
      for (const slot of firstTouched) {
        matchedTerms[slot] = 0;
        termScore[slot] = 0;
      }
    }
    const top = topHits(scored, limit);
    const hits: SearchHit[] = top.map(({ entry, score }) =>
      makeHit(entry.meta, round2(score), () => {
        const plain = entry.plain;
        return buildFragments(plain, entry.normalized ?? normalizeSearchText(plain), needles);
      }),
    );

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

function normalizedOf(entry: IndexedNote): string {
  return entry.normalized ?? normalizeSearchText(entry.plain);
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
      if (body) for (let i = 0; i < body.length * 2; i += 2) these[body.data[i]] = 1;
    }
    if (mask === null) mask = these;
    else for (let i = 0; i < slotCount; i++) mask[i] &= these[i];
  }
  return mask;
}
