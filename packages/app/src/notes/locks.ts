import { TRASH_INDEX_PATH } from '../vault';
import { pathKey } from './naming';

/**
 * Per-key serialisation of the store's file work. An operation names every
 * key it needs at once; it runs after every operation registered earlier on
 * any of those keys has finished. Because all keys are registered in one
 * step, waiting only ever goes to earlier registrations and cannot deadlock.
 * An operation must not take a key it already holds.
 */
export class KeyedLocks {
  private readonly tails = new Map<string, Promise<void>>();

  async run<T>(keys: readonly string[], work: () => Promise<T>): Promise<T> {
    const unique = [...new Set(keys)];
    const earlier: Promise<void>[] = [];
    for (const key of unique) {
      const tail = this.tails.get(key);
      if (tail !== undefined) earlier.push(tail);
    }
    let release!: () => void;
    const done = new Promise<void>((resolve) => {
      release = resolve;
    });
    for (const key of unique) this.tails.set(key, done);
    try {
      if (earlier.length > 0) await Promise.all(earlier);
      return await work();
    } finally {
      release();
      for (const key of unique) if (this.tails.get(key) === done) this.tails.delete(key);
    }
  }

  /** Whether nothing holds or waits for any key. */
  get idle(): boolean {
    return this.tails.size === 0;
  }
}

/** The lock key that lets renames run one at a time; it is always taken alone, before any path. */
export const RENAME_KEY = '\u0000rename';

/** The lock key of the trash index; every change of the trash holds it. */
export const TRASH_KEY = pathKey(TRASH_INDEX_PATH);
