/**
 * Runs that pull while this device changes nothing. A device with an empty change queue would
 * otherwise run only when it changes something, and then merge that edit against text minutes old:
 * with a target attached, a run also starts when the window comes back (focus, or the page shown)
 * or a note is opened, after a quiet spell of 30 s since the last run, and every 2 minutes while the
 * window is shown and no run is going.
 */

/** An unasked run on focus or on opening a note starts only this long after the last run ended. */
export const PULL_QUIET_MS = 30_000;
/** While the window is shown, a run starts this long after the last one ended. */
export const PULL_EVERY_MS = 120_000;

export interface PullScheduleHooks {
  now(): number;
  /** Whether the window is shown now. */
  visible(): boolean;
  /** Whether a run could start: a target is attached and the device is online. */
  ready(): boolean;
  /** Starts a run; it reports itself through `started` and `ended`. */
  run(): void;
}

export class PullSchedule {
  private lastEndedAt = Number.NEGATIVE_INFINITY;
  private running = 0;
  private beat: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly hooks: PullScheduleHooks) {}

  /** A run began (runs asked for during it join it, and each of them counts). */
  started(): void {
    this.running++;
    this.stop();
  }

  /** A run ended, whatever its outcome: the quiet spell and the beat count from now. */
  ended(): void {
    this.running = Math.max(0, this.running - 1);
    this.lastEndedAt = this.hooks.now();
    if (this.running === 0) this.arm();
  }

  /** Whether an unasked run is due now: none is going and the last ended 30 s ago or more. */
  due(): boolean {
    return this.running === 0 && this.hooks.ready() && this.hooks.now() - this.lastEndedAt >= PULL_QUIET_MS;
  }

  /** (Re)starts the beat: 2 minutes from now, a run when the window is shown and none is going. */
  arm(): void {
    this.stop();
    this.beat = setTimeout(() => {
      this.beat = null;
      if (this.running === 0 && this.hooks.ready() && this.hooks.visible()) this.hooks.run();
      // A run that started re-arms the beat when it ends; otherwise the next beat waits its turn.
      if (this.running === 0) this.arm();
    }, PULL_EVERY_MS);
  }

  /** No target any more, or the controller goes: no beat. */
  stop(): void {
    if (this.beat !== null) clearTimeout(this.beat);
    this.beat = null;
  }
}
