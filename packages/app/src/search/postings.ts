/**
 * Compact posting lists: note slots in the order they were added, each with
 * a count for body postings (stored as slot, count pairs). A removed note leaves its entries behind as dead ones; a list
 * compacts itself once half of it is dead, so removing a note costs only the
 * work of its own terms.
 */

export class PostingList {
  /** Slots, or slot and count pairs when `pairs` is set. */
  data: Int32Array;
  /** Entries, live and dead. */
  length = 0;
  dead = 0;

  constructor(
    readonly pairs: boolean,
    data?: Int32Array,
    length = 0,
  ) {
    this.data = data ?? new Int32Array(pairs ? 4 : 2);
    this.length = length;
  }

  get live(): number {
    return this.length - this.dead;
  }

  push(slot: number, count = 1): void {
    const width = this.pairs ? 2 : 1;
    const at = this.length * width;
    if (at + width > this.data.length) {
      const grown = new Int32Array(Math.max(8, this.data.length * 2));
      grown.set(this.data);
      this.data = grown;
    }
    this.data[at] = slot;
    if (this.pairs) this.data[at + 1] = count;
    this.length++;
  }


  /** Marks one entry dead; compacts when half the list is dead. Answers whether no live entry is left. */
  markDead(isLive: (slot: number) => boolean): boolean {
    this.dead++;
    if (this.dead >= this.length) return true;
    if (this.dead * 2 >= this.length && this.length >= 8) this.compact(isLive);
    return false;
  }

  compact(isLive: (slot: number) => boolean): void {
    const width = this.pairs ? 2 : 1;
    const { data } = this;
    let w = 0;
    for (let r = 0; r < this.length; r++) {
      const slot = data[r * width];
      if (!isLive(slot)) continue;
      data[w * width] = slot;
      if (this.pairs) data[w * width + 1] = data[r * width + 1];
      w++;
    }
    this.length = w;
    this.dead = 0;
    if (data.length > 4 * Math.max(8, w * width)) this.data = data.slice(0, w * width * 2);
  }
}
