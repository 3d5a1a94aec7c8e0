/**
 * Postings read straight from the notes' texts, for the terms a query names,
 * while the index's own postings are still being made. They hold exactly what
 * the term table would hold for those terms: every title or text term that
 * starts with one of the prefixes, its notes in slot order, and its number of
 * occurrences in each text.
 *
 * A text's terms are the maximal runs of word characters of its normalised
 * form; a text with characters outside the Basic Multilingual Plane takes its
 * terms from `wordTokens` instead. The scan finds the runs that start with a
 * prefix without normalising the text (which would cost more than the scan):
 * with `indexOf` of the prefix's first characters as written and of the rare
 * characters that spell them otherwise (capitals, "ё"), reading the rest of
 * each run through the fold table. A run beside a surrogate sends its note
 * the way of `wordTokens`; a run with "İ" or "Σ" makes the scan find first
 * whether lower-casing the note whole differs from doing it per character.
 */
import { wordTokens } from '../model';
import { bmpWordFoldTable, bmpWordTable, makeFoldTable, PlaneWalk } from './normalize';
import type { IndexEntry } from './entry';
import type { Slot } from './slot';

/** How the scan reads a text; kept on the note's slot (0 while unknown). */
const FOLDED = 1;
/** The text lower-cased whole differs from lower-casing each character ("Σ" at a word end). */
const NORMALIZED = 2;
/** A text whose terms come from `wordTokens`. */
const TOKENS = 3;

const SURROGATE = /[\ud800-\udfff]/;
const CAPITAL_SIGMA_TEXT = /\u03a3/;
const DOTTED_I_TEXT = /\u0130/;
/** Titles whose terms may differ from runs of the normalised title. */
const UNFOLDABLE_TITLE = /[\u0130\u03a3\ud800-\udfff]/;
const COMBINING_DOT = 0x307;
const DOTTED_I = 0x130;
const CAPITAL_SIGMA = 0x3a3;
const SMALL_SIGMA = 0x3c3;
const FINAL_SIGMA = 0x3c2;

/** What reading a note gave: its counts, or (nothing counted) a run beside a surrogate, or a run that needs the note's kind. */
const READ = 0;
const BESIDE_SURROGATE = 1;
const UNSURE = 2;

function isSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdfff;
}

/** Per character of the Basic Multilingual Plane: the characters whose fold it is. */
let inverseFold: Map<number, number[]> | null = null;
let inverseMaking: { map: Map<number, number[]>; walk: PlaneWalk } | null = null;

/** Goes on making the inverse of the fold table until the deadline; true once it is whole. */
function makeInverseFold(deadline?: number): boolean {
  if (inverseFold !== null) return true;
  if (!makeFoldTable(deadline)) return false;
  if (inverseMaking === null) {
    const fold = bmpWordFoldTable();
    const map = new Map<number, number[]>();
    const walk = new PlaneWalk((c) => {
      const f = fold[c];
      if (f === 0) return;
      const list = map.get(f);
      if (list === undefined) map.set(f, [c]);
      else list.push(c);
    });
    inverseMaking = { map, walk };
  }
  if (!inverseMaking.walk.run(deadline)) return false;
  inverseFold = inverseMaking.map;
  inverseMaking = null;
  return true;
}

function spellingsOf(code: number): number[] {
  if (inverseFold === null) makeInverseFold();
  return inverseFold!.get(code) ?? [];
}

/** The characters of a prefix that a scan looks for as written before it reads the rest through the fold table. */
const FIXED = 3;

/**
 * How one prefix is looked for in a text read through the fold table. A
 * spelling of it whose first characters are written as in the prefix is
 * found by `indexOf` of those (`lead`); any other differs first at one of them
 * (a capital letter, an "ё"), and is found by `indexOf` of that character,
 * which is rare, at the positions where it can stand (`others`).
 */
interface PrefixPlan {
  prefix: string;
  /** The prefix's characters (each the fold of a text character). */
  codes: number[];
  lead: string | null;
  /** Each other spelling of a first character, with the positions where it stands for one. */
  others: Map<string, number[]>;
}

function planFor(prefix: string): PrefixPlan {
  const codes = Array.from({ length: prefix.length }, (_, i) => prefix.charCodeAt(i));
  const fixed = Math.min(FIXED, codes.length);
  const others = new Map<string, number[]>();
  for (let k = 0; k < fixed; k++) {
    const spellings = spellingsOf(codes[k]);
    for (const code of spellings) {
      if (code === codes[k]) continue;
      const char = String.fromCharCode(code);
      others.set(char, [...(others.get(char) ?? []), k]);
    }
    // A character that is not its own fold is never written as in the prefix: every spelling differs by here.
    if (!spellings.includes(codes[k])) return { prefix, codes, lead: null, others };
  }
  return { prefix, codes, lead: prefix.slice(0, fixed), others };
}

const plans = new Map<string, PrefixPlan>();

function cachedPlan(prefix: string): PrefixPlan {
  let plan = plans.get(prefix);
  if (plan === undefined) {
    if (plans.size > 256) plans.clear();
    plans.set(prefix, (plan = planFor(prefix)));
  }
  return plan;
}

/** One term's postings while they are collected. */
export class Found {
  readonly title: number[] = [];
  readonly slots: number[] = [];
  readonly counts: number[] = [];

  addTitle(slot: number): void {
    if (this.title[this.title.length - 1] !== slot) this.title.push(slot);
  }

  addBody(slot: number, count: number): void {
    const last = this.slots.length - 1;
    if (last >= 0 && this.slots[last] === slot) this.counts[last] += count;
    else {
      this.slots.push(slot);
      this.counts.push(count);
    }
  }
}

/**
 * What can be scanned for: the prefixes that could start a term, none of them
 * starting with another. Null when a prefix holds a character the scan cannot
 * read (a surrogate, or the combining dot that lower-casing "İ" makes): the
 * caller then makes the index's postings.
 */
export function scanPrefixes(words: Iterable<string>): string[] | null {
  const table = bmpWordTable();
  const wanted = new Set<string>();
  for (const word of words) {
    let term = word !== '';
    for (let i = 0; i < word.length && term; i++) {
      const code = word.charCodeAt(i);
      if (isSurrogate(code) || code === COMBINING_DOT) return null;
      // Only word characters make terms: a word with another character is no term.
      if (table[code] === 0) term = false;
    }
    if (term) wanted.add(word);
  }
  const sorted = [...wanted].sort();
  const out: string[] = [];
  for (const word of sorted) if (out.length === 0 || !word.startsWith(out[out.length - 1])) out.push(word);
  return out;
}

/** The terms that start with one prefix, with their postings. */
export type ScanPart = ReadonlyMap<string, Found>;

/** A scan of the notes for some prefixes, one note after another in slot order, all at once or in steps. */
export class TextScan {
  /** The next slot to read. */
  private next = 0;
  private readonly parts: Map<string, Found>[];
  private readonly plans: PrefixPlan[];
  private readonly fold = bmpWordFoldTable();
  private readonly words = bmpWordTable();
  /** The current note's longer terms (each occurrence, with the number of its prefix), and its count of each prefix as a whole term. */
  private readonly longer: string[] = [];
  private readonly longerOf: number[] = [];
  private readonly whole: Int32Array;

  /**
   * Whether the kind of each note is found first: a prefix with a Greek sigma
   * (which may stand for a "Σ" lower-cased by its place in the text), or one
   * that ends in "i" (which may stand for the "i" that lower-casing "İ" makes).
   */
  private readonly kinds: boolean;
  /** Whether the note being read is of a kind not known yet. */
  private unsure = false;

  /** For prefixes as `scanPrefixes` gives them. */
  constructor(readonly prefixes: readonly string[]) {
    this.kinds = prefixes.some((prefix) => /[σς]/.test(prefix) || prefix.endsWith('i'));
    this.plans = prefixes.map(cachedPlan);
    this.whole = new Int32Array(prefixes.length);
    this.parts = prefixes.map(() => new Map());
  }

  /**
   * Reads notes from where the last call stopped until the deadline (a
   * `performance.now()` time); answers whether every slot is read. The notes
   * may not change until then.
   */
  run(slots: readonly (Slot | null)[], deadline = Number.POSITIVE_INFINITY): boolean {
    const timed = deadline !== Number.POSITIVE_INFINITY;
    while (this.next < slots.length) {
      const slotNo = this.next++;
      this.note(slots[slotNo], slotNo);
      if (timed && (this.next & 7) === 0 && performance.now() >= deadline) break;
    }
    return this.next >= slots.length;
  }

  /** Each prefix with its terms, once `run` answered true. */
  results(): Map<string, ScanPart> {
    return new Map(this.prefixes.map((prefix, p) => [prefix, this.parts[p]]));
  }

  private entry(p: number, term: string): Found {
    const part = this.parts[p];
    let entry = part.get(term);
    if (entry === undefined) part.set(term, (entry = new Found()));
    return entry;
  }

  private note(slot: Slot | null, slotNo: number): void {
    if (slot === null || slot.entry.meta.encrypted === true || this.prefixes.length === 0) return;
    this.title(slot, slotNo);
    const entry = slot.entry;
    // The plain text is asked for only where the normalised one is not made: a kept note may hold
    // its normalised form alone, and put the plain text together when asked.
    if (entry.plainIsEmpty) return;
    if (slot.textKind === 0 && this.kinds) slot.textKind = kindOf(entry);
    for (;;) {
      if (slot.textKind === TOKENS) {
        this.tokens(entry.plain);
        break;
      }
      // Until the kind is known, a run with "İ" or "Σ" (rare) stops the scan of the note to find it.
      this.unsure = slot.textKind === 0;
      const normalized = slot.textKind === NORMALIZED ? entry.normalized : entry.normalizedIfMade();
      const outcome = normalized !== null ? this.normalizedText(normalized) : this.foldedText(entry.plain);
      if (outcome === READ) break;
      this.drop();
      slot.textKind = outcome === BESIDE_SURROGATE ? TOKENS : kindOf(entry);
    }
    this.commit(slotNo);
  }

  private title(slot: Slot, slotNo: number): void {
    const { meta, normalizedTitle } = slot.entry;
    if (!UNFOLDABLE_TITLE.test(meta.title) && !this.prefixes.some((prefix) => normalizedTitle.includes(prefix))) return;
    for (const token of wordTokens(meta.title)) {
      for (let p = 0; p < this.prefixes.length; p++) if (token.term.startsWith(this.prefixes[p])) this.entry(p, token.term).addTitle(slotNo);
    }
  }

  /** Hands the note's counts to the terms; the scan of the next note starts empty. */
  private commit(slotNo: number): void {
    for (let p = 0; p < this.prefixes.length; p++) {
      if (this.whole[p] > 0) this.entry(p, this.prefixes[p]).addBody(slotNo, this.whole[p]);
      this.whole[p] = 0;
    }
    for (let i = 0; i < this.longer.length; i++) this.entry(this.longerOf[i], this.longer[i]).addBody(slotNo, 1);
    this.longer.length = 0;
    this.longerOf.length = 0;
  }

  private drop(): void {
    this.whole.fill(0);
    this.longer.length = 0;
    this.longerOf.length = 0;
  }

  private addLonger(term: string, p: number): void {
    this.longer.push(term);
    this.longerOf.push(p);
  }

  private tokens(plain: string): void {
    this.drop();
    for (const token of wordTokens(plain)) {
      for (let p = 0; p < this.prefixes.length; p++) {
        const prefix = this.prefixes[p];
        if (token.term === prefix) this.whole[p]++;
        else if (token.term.startsWith(prefix)) this.addLonger(token.term, p);
      }
    }
  }

  /**
   * The runs of an already normalised text that start with a prefix; false
   * (having counted nothing) when one touches a surrogate.
   */
  private normalizedText(text: string): number {
    const words = this.words;
    for (let p = 0; p < this.prefixes.length; p++) {
      const prefix = this.prefixes[p];
      const length = prefix.length;
      for (let at = text.indexOf(prefix); at >= 0; at = text.indexOf(prefix, at + length)) {
        if (at > 0) {
          const before = text.charCodeAt(at - 1);
          if (words[before] === 1) continue;
          if (isSurrogate(before)) return BESIDE_SURROGATE;
        }
        let end = at + length;
        for (let code = text.charCodeAt(end); end < text.length && words[code] === 1; code = text.charCodeAt(++end)) {
          if (this.unsure && (code === DOTTED_I || code === SMALL_SIGMA || code === FINAL_SIGMA)) return UNSURE;
        }
        if (end < text.length && isSurrogate(text.charCodeAt(end))) return BESIDE_SURROGATE;
        if (end === at + length) this.whole[p]++;
        else this.addLonger(text.slice(at, end), p);
      }
    }
    return READ;
  }

  /** The runs of a text read through the fold table that start with a prefix; false as above. */
  private foldedText(text: string): number {
    const fold = this.fold;
    for (let p = 0; p < this.plans.length; p++) {
      const { codes, lead, others } = this.plans[p];
      const length = codes.length;
      if (lead !== null) {
        const step = lead.length;
        for (let at = text.indexOf(lead); at >= 0 && at + length <= text.length; at = text.indexOf(lead, at + step)) {
          let k = step;
          while (k < length && fold[text.charCodeAt(at + k)] === codes[k]) k++;
          if (k < length) continue;
          const outcome = this.foldedRun(text, at, p);
          if (outcome !== READ) return outcome;
        }
      }
      for (const [char, positions] of others) {
        for (let hit = text.indexOf(char); hit >= 0; hit = text.indexOf(char, hit + 1)) {
          for (const k of positions) {
            const at = hit - k;
            if (at < 0 || at + length > text.length) continue;
            // Written as in the prefix before the character, then any spelling.
            let j = 0;
            while (j < k && text.charCodeAt(at + j) === codes[j]) j++;
            if (j < k) continue;
            j = k + 1;
            while (j < length && fold[text.charCodeAt(at + j)] === codes[j]) j++;
            if (j < length) continue;
            const outcome = this.foldedRun(text, at, p);
            if (outcome !== READ) return outcome;
          }
        }
      }
    }
    return READ;
  }

  /** Counts the run that starts at a spelling of prefix p, if a run starts there; false when it touches a surrogate. */
  private foldedRun(text: string, at: number, p: number): number {
    const fold = this.fold;
    if (at > 0) {
      const before = text.charCodeAt(at - 1);
      if (fold[before] !== 0) return READ;
      if (isSurrogate(before)) return BESIDE_SURROGATE;
    }
    const prefix = this.prefixes[p];
    const start = at + prefix.length;
    let end = start;
    // Whether the rest of the run is written as its fold (as usual: it is then taken as it stands).
    let same = true;
    while (end < text.length) {
      const code = text.charCodeAt(end);
      const folded = fold[code];
      if (folded === 0) {
        if (isSurrogate(code)) return BESIDE_SURROGATE;
        break;
      }
      if (folded !== code || code === DOTTED_I) {
        if (this.unsure && (code === DOTTED_I || code === CAPITAL_SIGMA)) return UNSURE;
        if (folded !== code) same = false;
      }
      end++;
    }
    if (end === start) this.whole[p]++;
    else this.addLonger(this.termAt(text, at, start, end, prefix, same), p);
    return READ;
  }

  /** The term of a run that starts with a spelling of the prefix and goes on from start to end. */
  private termAt(text: string, at: number, start: number, end: number, prefix: string, same: boolean): string {
    if (same) return text.startsWith(prefix, at) ? text.slice(at, end) : prefix + text.slice(start, end);
    let term = prefix;
    for (let i = start; i < end; i++) term += String.fromCharCode(this.fold[text.charCodeAt(i)]);
    return term;
  }

}

/**
 * Makes the tables a scan reads through (done ahead, it spares the first scan that work), until
 * the deadline; true once they are whole.
 */
export function prepareScanTables(deadline?: number): boolean {
  bmpWordTable();
  return makeInverseFold(deadline);
}

/**
 * How a text is read: through the fold table, unless lower-casing it whole
 * can differ from lower-casing each character ("Σ" at a word end, "İ" beside
 * characters outside the plane, whose text takes `wordTokens`).
 */
function kindOf(entry: IndexEntry): number {
  const sigma = entry.plainHolds(CAPITAL_SIGMA_TEXT);
  const dotted = entry.plainHolds(DOTTED_I_TEXT);
  if (!sigma && !dotted) return FOLDED;
  if (entry.plainHolds(SURROGATE)) return TOKENS;
  return sigma ? NORMALIZED : FOLDED;
}
