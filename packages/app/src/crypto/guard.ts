/**
 * Throttling of wrong vault passwords. The count of consecutive failures and the end of the current
 * delay survive a restart; the delay runs on the wall clock and on the page's monotonic clock at once,
 * so moving the system clock neither ends it early nor stretches it past its length.
 */

export interface UnlockGuardRecord {
  failedAttempts: number;
  lastFailureAt: number;
  lockedUntil: number;
}

export interface GuardClocks {
  /** Wall clock, milliseconds since the epoch. */
  now?: () => number;
  /** Monotonic clock in milliseconds. */
  monotonic?: () => number;
}

const MAX_ATTEMPTS = 1_000_000;

/** The delay after n consecutive failures: none for the first four. */
export function unlockDelayFor(failures: number): number {
  if (failures >= 8) return 300_000;
  if (failures >= 5) return 30_000;
  return 0;
}

const finite = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

/** A stored value made into a record: anything malformed reads as 0, numbers clamped to their range. */
export function sanitizeGuardRecord(value: unknown): UnlockGuardRecord {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return { failedAttempts: 0, lastFailureAt: 0, lockedUntil: 0 };
  const raw = value as Record<string, unknown>;
  return {
    failedAttempts: Math.min(MAX_ATTEMPTS, Math.max(0, Math.floor(finite(raw.failedAttempts)))),
    lastFailureAt: Math.max(0, finite(raw.lastFailureAt)),
    lockedUntil: Math.max(0, finite(raw.lockedUntil)),
  };
}

const defaultMonotonic = (): number =>
  typeof performance !== 'undefined' && typeof performance.now === 'function' ? performance.now() : Date.now();

export class UnlockGuard {
  private attempts: number;
  private lastFailureAt: number;
  private lockedUntil: number;
  private monotonicDeadline: number;
  private readonly now: () => number;
  private readonly monotonic: () => number;

  private constructor(record: UnlockGuardRecord, clocks: GuardClocks) {
    this.now = clocks.now ?? (() => Date.now());
    this.monotonic = clocks.monotonic ?? defaultMonotonic;
    this.attempts = record.failedAttempts;
    this.lastFailureAt = record.lastFailureAt;
    this.lockedUntil = record.lockedUntil;
    this.monotonicDeadline = this.monotonic() + Math.max(0, record.lockedUntil - this.now());
  }

  static empty(clocks: GuardClocks = {}): UnlockGuard {
    return new UnlockGuard({ failedAttempts: 0, lastFailureAt: 0, lockedUntil: 0 }, clocks);
  }

  /** A guard from whatever the preference held: a record from the future or longer than its count allows runs in full from now. */
  static restore(stored: unknown, clocks: GuardClocks = {}): UnlockGuard {
    const record = sanitizeGuardRecord(stored);
    const t = (clocks.now ?? (() => Date.now()))();
    const d = unlockDelayFor(record.failedAttempts);
    if (d === 0) {
      record.lockedUntil = 0;
      record.lastFailureAt = Math.min(record.lastFailureAt, t);
    } else if (record.lastFailureAt > t || record.lockedUntil - t > d) {
      record.lastFailureAt = t;
      record.lockedUntil = t + d;
    } else if (record.lockedUntil <= t) {
      record.lockedUntil = 0;
    }
    return new UnlockGuard(record, clocks);
  }

  get record(): UnlockGuardRecord {
    return { failedAttempts: this.attempts, lastFailureAt: this.lastFailureAt, lockedUntil: this.lockedUntil };
  }

  get failedAttempts(): number {
    return this.attempts;
  }

  delayLeftMs(): number {
    const d = unlockDelayFor(this.attempts);
    if (d === 0) return 0;
    const t = this.now();
    // A wall clock set back past the failure itself says nothing about the delay: the monotonic one does.
    const wall = t < this.lastFailureAt ? 0 : Math.min(d, Math.max(0, this.lockedUntil - t));
    const mono = Math.max(0, this.monotonicDeadline - this.monotonic());
    return Math.max(wall, mono);
  }

  registerFailure(): UnlockGuardRecord {
    const t = this.now();
    this.attempts = Math.min(MAX_ATTEMPTS, this.attempts + 1);
    const d = unlockDelayFor(this.attempts);
    this.lastFailureAt = t;
    this.lockedUntil = d > 0 ? t + d : 0;
    this.monotonicDeadline = this.monotonic() + d;
    return this.record;
  }

  reset(): UnlockGuardRecord {
    this.attempts = 0;
    this.lastFailureAt = 0;
    this.lockedUntil = 0;
    this.monotonicDeadline = this.monotonic();
    return this.record;
  }
}
