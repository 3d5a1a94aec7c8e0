/**
 * The controller's writes of notes, in one queue per note. Every write of a note waits for the
 * earlier ones of the same note and decides its target path only when its turn comes, so a save
 * issued while the note is being renamed lands on the note's new path instead of bringing the old
 * file back. The automatic renames run exclusively: saves issued meanwhile wait for them, and for
 * the controller to learn where the notes went.
 *
 * Every other write of the controller is counted too, so that `settled` can tell when nothing the
 * controller started is still being written (before a vault switch, before the program quits).
 */

type Key = string;

export class NoteWrites {
  private readonly tails = new Map<Key, Promise<void>>();
  /** The exclusive section running or waiting; every note write waits for it. */
  private exclusiveTail: Promise<void> = Promise.resolve();
  private running = 0;
  private readonly idleWaiters: (() => void)[] = [];

  constructor(private readonly keyOf: (path: string) => Key) {}

  /** Runs the work after every earlier write of the note (and any exclusive section) has settled. */
  run<T>(path: string, work: () => Promise<T>): Promise<T> {
    const key = this.keyOf(path);
    const previous = this.tails.get(key) ?? Promise.resolve();
    const gate = this.exclusiveTail;
    const result = this.counted(async () => {
      await Promise.all([previous, gate]);
      return work();
    });
    const tail = result.then(
      () => undefined,
      () => undefined,
    );
    this.tails.set(key, tail);
    void tail.then(() => {
      if (this.tails.get(key) === tail) this.tails.delete(key);
    });
    return result;
  }

  /** Runs the work alone: after every note write queued so far, before every one queued later. */
  exclusive<T>(work: () => Promise<T>): Promise<T> {
    const earlier = [...this.tails.values(), this.exclusiveTail];
    const result = this.counted(async () => {
      await Promise.all(earlier);
      return work();
    });
    this.exclusiveTail = result.then(
      () => undefined,
      () => undefined,
    );
    return result;
  }

  /** Counts other work of the controller that writes, so `settled` waits for it too. */
  track<T>(work: () => Promise<T>): Promise<T> {
    return this.counted(work);
  }

  /** A note moved: its later writes, queued under either path, share one queue. */
  moved(from: string, to: string): void {
    const source = this.tails.get(this.keyOf(from));
    if (source === undefined) return;
    const toKey = this.keyOf(to);
    const target = this.tails.get(toKey);
    const joined = target === undefined ? source : Promise.all([source, target]).then(() => undefined);
    this.tails.set(toKey, joined);
  }

  /** Resolves once nothing counted is running or waiting, including work added while waiting. */
  settled(): Promise<void> {
    if (this.running === 0) return Promise.resolve();
    return new Promise((resolve) => this.idleWaiters.push(resolve));
  }

  get busy(): boolean {
    return this.running > 0;
  }

  private counted<T>(work: () => Promise<T>): Promise<T> {
    this.running++;
    const done = () => {
      this.running--;
      if (this.running === 0) for (const wake of this.idleWaiters.splice(0)) wake();
    };
    let result: Promise<T>;
    try {
      result = work();
    } catch (error) {
      done();
      return Promise.reject(error);
    }
    return result.finally(done);
  }
}
