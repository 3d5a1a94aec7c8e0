/**
 * Compact posting lists: note slots in the order they were added, one number per entry. A body
 * list's entry holds the count of the term in the note beside its slot (`bodyEntry`); a count that
 * reaches the cap of an entry is kept whole in the list's `big` map. A removed note leaves its
 * entries behind as dead ones; a list compacts itself once half of it is dead, so removing a note
 * costs only the work of its own terms.
 */

/** Bits of a body entry that hold the count; the slot takes the 24 above them. */
const COUNT_BITS = 8;
/** The highest count an entry holds itself: from there on the list's `big` map holds it. */
export const COUNT_CAP = (1 << COUNT_BITS) - 1;
/** Slots a body entry can hold. */
export const MAX_SLOTS = 2 ** (32 - COUNT_BITS);

/** A body entry: the slot and the count, capped (as a signed 32-bit number for slots from 2^23). */
export function bodyEntry(slot: number, count: number): number {
  return (slot << COUNT_BITS) | Math.min(count, COUNT_CAP);
}

/** The slot of a body entry. */
export function slotOf(entry: number): number {
  return entry >>> COUNT_BITS;
}

/** The count of a body entry, capped: the cap stands for it and any higher count. */
export function cappedCount(entry: number): number {
  return entry & COUNT_CAP;
}

export class PostingList {
  /** Slots, or body entries when `counted` is set. */
  data: Int32Array;
  /** Entries, live and dead. */
  length = 0;
  dead = 0;
  /** The whole count of each slot whose count reached the cap (body lists only), made when one does. */
  big: Map<number, number> | null = null;

  constructor(
    readonly counted: boolean,
    data?: Int32Array,
    length = 0,
  ) {
    this.data = data ?? new Int32Array(2);
    this.length = length;
  }

  get live(): number {
    return this.length - this.dead;
  }

  push(slot: number, count = 1): void {
    if (this.length === this.data.length) {
      const grown = new Int32Array(Math.max(8, this.data.length * 2));
      grown.set(this.data);
      this.data = grown;
    }
    this.data[this.length++] = this.counted ? bodyEntry(slot, count) : slot;
    if (this.counted && count >= COUNT_CAP) (this.big ??= new Map()).set(slot, count);
  }

  /** Marks one entry dead; compacts when half the list is dead. Answers whether no live entry is left. */
  markDead(isLive: (slot: number) => boolean): boolean {
    this.dead++;
    if (this.dead >= this.length) return true;
    if (this.dead * 2 >= this.length && this.length >= 8) this.compact(isLive);
    return false;
  }

  compact(isLive: (slot: number) => boolean): void {
    const { data, counted } = this;
    let w = 0;
    for (let r = 0; r < this.length; r++) {
      const entry = data[r];
      const slot = counted ? slotOf(entry) : entry;
      if (isLive(slot)) data[w++] = entry;
      else if (this.big !== null) this.big.delete(slot);
    }
    if (this.big !== null && this.big.size === 0) this.big = null;
    this.length = w;
    this.dead = 0;
    if (data.length > 4 * Math.max(8, w)) this.data = data.slice(0, w * 2);
  }
}
