/**
 * Compact posting lists: note slots in the order they were added, with a
 * count per slot for body postings. A removed note leaves its slots behind
 * as dead entries; a list compacts itself once half of it is dead, so
 * removing a note costs only the work of its own terms.
 */

export class PostingList {
  slots: Int32Array;
  counts: Uint16Array | null;
  length = 0;
  dead = 0;

  constructor(withCounts: boolean, capacity = 2) {
    this.slots = new Int32Array(capacity);
    this.counts = withCounts ? new Uint16Array(capacity) : null;
  }

  get live(): number {
    return this.length - this.dead;
  }

  push(slot: number, count = 1): void {
    if (this.length === this.slots.length) this.grow(this.length * 2);
    this.slots[this.length] = slot;
    if (this.counts !== null) this.counts[this.length] = count > 0xffff ? 0xffff : count;
    this.length++;
  }

  private grow(capacity: number): void {
    const slots = new Int32Array(Math.max(2, capacity));
    slots.set(this.slots.subarray(0, this.length));
    this.slots = slots;
    if (this.counts !== null) {
      const counts = new Uint16Array(slots.length);
      counts.set(this.counts.subarray(0, this.length));
      this.counts = counts;
    }
  }

  /** Gives back unused capacity (after a bulk load). */
  trim(): void {
    if (this.slots.length > this.length + 1) this.grow(this.length);
  }

  /** Marks one entry dead; compacts when half the list is dead. Answers whether the list is now empty. */
  markDead(isLive: (slot: number) => boolean): boolean {
    this.dead++;
    if (this.dead >= this.length) return true;
    if (this.dead * 2 >= this.length && this.length >= 8) this.compact(isLive);
    return false;
  }

  compact(isLive: (slot: number) => boolean): void {
    let w = 0;
    for (let r = 0; r < this.length; r++) {
      const slot = this.slots[r];
      if (!isLive(slot)) continue;
      this.slots[w] = slot;
      if (this.counts !== null) this.counts[w] = this.counts[r];
      w++;
    }
    this.length = w;
    this.dead = 0;
    if (this.slots.length > 4 * Math.max(2, w)) this.grow(w * 2);
  }
}

/** A growable list of small integers in one typed array. */
export class IntList {
  items = new Int32Array(8);
  length = 0;

  push(value: number): void {
    if (this.length === this.items.length) {
      const items = new Int32Array(this.items.length * 2);
      items.set(this.items);
      this.items = items;
    }
    this.items[this.length++] = value;
  }

  clear(): void {
    this.length = 0;
  }
}
