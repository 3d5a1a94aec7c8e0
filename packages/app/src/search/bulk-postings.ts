/**
 * The posting lists of a bulk load: each list made at its exact size from the
 * notes' own term lists, then filled in slot order, all at once or in steps.
 */
import { COUNT_CAP, PostingList, bodyEntry } from './postings';
import { eachAscending } from './ascending';

/** What a bulk load knows of one note: its sorted term numbers (coded) and the count of each body term. */
export interface BulkNote {
  titleTerms: string;
  bodyTerms: string;
  bulkCounts: Int32Array | null;
}

/** A little room in each list, so the first saves after a load do not copy whole lists. */
const room = (size: number) => size + Math.max(2, size >> 3);
/** Lists longer than this many numbers get an array of their own. */
const OWN_ARRAY = 256;

const COUNT = 0;
const MAKE = 1;
const FILL = 2;

export class BulkPostings {
  readonly title: (PostingList | null)[] = [];
  readonly body: (PostingList | null)[] = [];
  private phase = COUNT;
  /** The next slot to count or fill, or the next term to make a list for. */
  private next = 0;
  private readonly titleSizes: Int32Array;
  private readonly bodySizes: Int32Array;
  private block = new Int32Array(0);
  private blockUsed = 0;

  /** For terms numbered below the capacity; the notes may not change until `run` answers true. */
  constructor(private readonly capacity: number) {
    this.titleSizes = new Int32Array(capacity);
    this.bodySizes = new Int32Array(capacity);
  }

  /**
   * Counts the postings of every term, makes the lists, then fills them,
   * going on from where the last call stopped until the deadline (a
   * `performance.now()` time); answers whether every list is complete.
   */
  run(slots: readonly (BulkNote | null)[], deadline = Number.POSITIVE_INFINITY): boolean {
    const timed = deadline !== Number.POSITIVE_INFINITY;
    const late = () => timed && performance.now() >= deadline;
    if (this.phase === COUNT) {
      const { titleSizes, bodySizes } = this;
      while (this.next < slots.length) {
        const slot = slots[this.next++];
        if (slot !== null) {
          eachAscending(slot.titleTerms, (id) => titleSizes[id]++);
          eachAscending(slot.bodyTerms, (id) => bodySizes[id]++);
        }
        if ((this.next & 63) === 0 && late()) return false;
      }
      this.startLists();
      if (late()) return false;
    }
    if (this.phase === MAKE) {
      const { titleSizes, bodySizes } = this;
      while (this.next < this.capacity) {
        const id = this.next++;
        if (titleSizes[id] > 0) this.title[id] = new PostingList(false, this.array(room(titleSizes[id])));
        if (bodySizes[id] > 0) this.body[id] = new PostingList(true, this.array(room(bodySizes[id])));
        if ((this.next & 1023) === 0 && late()) return false;
      }
      this.phase = FILL;
      this.next = 0;
    }
    const { title, body } = this;
    while (this.next < slots.length) {
      const slotNo = this.next++;
      const slot = slots[slotNo];
      if (slot !== null) {
        eachAscending(slot.titleTerms, (id) => {
          const list = title[id]!;
          list.data[list.length++] = slotNo;
        });
        const counts = slot.bulkCounts;
        let i = 0;
        eachAscending(slot.bodyTerms, (id) => {
          const list = body[id]!;
          const count = counts === null ? 1 : counts[i];
          i++;
          list.data[list.length++] = bodyEntry(slotNo, count);
          if (count >= COUNT_CAP) (list.big ??= new Map()).set(slotNo, count);
        });
        slot.bulkCounts = null;
      }
      if ((this.next & 15) === 0 && late()) return false;
    }
    return true;
  }

  /**
   * Short lists share one block (a typed array each costs far more to make
   * than a view of one); a list that outgrows its share moves to an array of
   * its own, as any list does.
   */
  private startLists(): void {
    let shared = 0;
    for (let id = 0; id < this.capacity; id++) {
      const title = this.titleSizes[id];
      const body = this.bodySizes[id];
      if (title > 0 && room(title) <= OWN_ARRAY) shared += room(title);
      if (body > 0 && room(body) <= OWN_ARRAY) shared += room(body);
    }
    this.block = new Int32Array(shared);
    this.title.length = this.capacity;
    this.title.fill(null);
    this.body.length = this.capacity;
    this.body.fill(null);
    this.phase = MAKE;
    this.next = 0;
  }

  private array(size: number): Int32Array {
    if (size > OWN_ARRAY) return new Int32Array(size);
    this.blockUsed += size;
    return this.block.subarray(this.blockUsed - size, this.blockUsed);
  }
}
