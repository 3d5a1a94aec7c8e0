/**
 * The gate every vault switch passes. The host holds one vault root, and a write names only its path
 * below that root: a write meant for the vault being left must never reach the one opened next. So
 * before a new root is opened, whoever writes is asked to finish (the controller flushes the editor
 * and waits for its note writes), further writes are held, the writes in flight are waited for, and
 * only then is the root switched. Once it has switched, the held and later writes of the old vault
 * are refused; when the opening fails, they go on into the old vault, which the host still holds.
 */

/** The refusal of a write meant for a vault that has been left. */
export const VAULT_LEFT_TEXT = 'хранилище заметок сменилось — запись в прежнее отменена';

export class VaultGate {
  /** Counts the vault roots opened so far; a write belongs to the root of its epoch. */
  private epochCount = 0;
  private inFlight = 0;
  private idleWaiters: (() => void)[] = [];
  /** Set while a switch holds writes back. */
  private holding: Promise<void> | null = null;
  /** Switches run one after another. */
  private switches: Promise<unknown> = Promise.resolve();
  private readonly preparers = new Set<() => Promise<void>>();

  /** The epoch of the root opened last. */
  get epoch(): number {
    return this.epochCount;
  }

  /** Registers work to finish before a switch (flushing pending saves); answers a stop function. */
  onBeforeSwitch(prepare: () => Promise<void>): () => void {
    this.preparers.add(prepare);
    return () => void this.preparers.delete(prepare);
  }

  /** Runs a write of the vault of `epoch`; held during a switch, refused once its vault is left. */
  async write<T>(epoch: number, work: () => Promise<T>): Promise<T> {
    while (this.holding !== null) await this.holding;
    if (epoch !== this.epochCount) throw new Error(VAULT_LEFT_TEXT);
    this.inFlight++;
    try {
      return await work();
    } finally {
      this.inFlight--;
      if (this.inFlight === 0) for (const wake of this.idleWaiters.splice(0)) wake();
    }
  }

  /**
   * Opens another vault root through `open`. An answer other than null counts as a switched root;
   * null (nothing opened) and a failure leave the old root in place. Failures of `open` propagate.
   */
  switchTo<T>(open: () => Promise<T>): Promise<T> {
    const run = this.switches.then(
      () => this.runSwitch(open),
      () => this.runSwitch(open),
    );
    this.switches = run.catch(() => undefined);
    return run;
  }

  private async runSwitch<T>(open: () => Promise<T>): Promise<T> {
    for (const prepare of [...this.preparers]) {
      try {
        await prepare();
      } catch {
        // What could not be finished is held below and refused once the root has switched.
      }
    }
    let release!: () => void;
    this.holding = new Promise<void>((resolve) => {
      release = resolve;
    });
    try {
      await this.whenIdle();
      const opened = await open();
      if (opened !== null) this.epochCount++;
      return opened;
    } finally {
      this.holding = null;
      release();
    }
  }

  private whenIdle(): Promise<void> {
    if (this.inFlight === 0) return Promise.resolve();
    return new Promise((resolve) => this.idleWaiters.push(resolve));
  }
}
