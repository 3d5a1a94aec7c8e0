import { describe, expect, it } from 'vitest';
import { UnlockGuard, sanitizeGuardRecord, unlockDelayFor } from '../../src/crypto';

/** A wall clock and a monotonic clock that tests move apart. */
function clocks(wall = 1_700_000_000_000) {
  const c = { wall, mono: 5_000, now: () => c.wall, monotonic: () => c.mono };
  const pass = (ms: number) => {
    c.wall += ms;
    c.mono += ms;
  };
  return { c, pass };
}

describe('unlock guard', () => {
  it('delays from the fifth failure on, longer from the eighth, a full delay after each', () => {
    const { c, pass } = clocks();
    const guard = UnlockGuard.empty(c);
    const delays: number[] = [];
    for (let n = 1; n <= 9; n++) {
      guard.registerFailure();
      delays.push(guard.delayLeftMs());
      pass(guard.delayLeftMs());
    }
    expect(delays).toEqual([0, 0, 0, 0, 30_000, 30_000, 30_000, 300_000, 300_000]);
    expect(guard.reset()).toEqual({ failedAttempts: 0, lastFailureAt: 0, lockedUntil: 0 });
    expect(guard.delayLeftMs()).toBe(0);
    expect([4, 5, 7, 8, 1e6].map(unlockDelayFor)).toEqual([0, 30_000, 30_000, 300_000, 300_000]);
  });

  it('keeps what is left of a delay across a restart', () => {
    const { c, pass } = clocks();
    const guard = UnlockGuard.empty(c);
    for (let n = 0; n < 5; n++) guard.registerFailure();
    const stored = JSON.parse(JSON.stringify(guard.record));
    pass(10_000);
    c.mono = 12; // a new page: its monotonic clock starts again
    const restored = UnlockGuard.restore(stored, c);
    expect(restored.delayLeftMs()).toBe(20_000);
    expect(restored.failedAttempts).toBe(5);
  });

  it('cannot be shortened or stretched by moving the wall clock', () => {
    const { c, pass } = clocks();
    const guard = UnlockGuard.empty(c);
    for (let n = 0; n < 5; n++) guard.registerFailure();
    c.wall += 3_600_000;
    expect(guard.delayLeftMs()).toBe(30_000);
    c.wall -= 2 * 3_600_000;
    expect(guard.delayLeftMs()).toBe(30_000);
    pass(30_000);
    expect(guard.delayLeftMs()).toBe(0);
  });

  it.each([
    ['5 failures, an hour ahead', { failedAttempts: 5, lastFailureAt: 0, lockedUntil: 'NOW+3600000' }, { failedAttempts: 5, lockedUntil: 'NOW+30000' }],
    ['a failure from the future', { failedAttempts: 8, lastFailureAt: 'NOW+60000', lockedUntil: 'NOW+1000' }, { lastFailureAt: 'NOW', lockedUntil: 'NOW+300000' }],
    ['3 failures with a delay', { failedAttempts: 3, lastFailureAt: 'NOW-5', lockedUntil: 'NOW+9000' }, { failedAttempts: 3, lockedUntil: 0 }],
    ['a delay long over', { failedAttempts: 6, lastFailureAt: 'NOW-90000', lockedUntil: 'NOW-60000' }, { lockedUntil: 0 }],
    ['2.7 attempts', { failedAttempts: 2.7 }, { failedAttempts: 2 }],
    ['-4 attempts', { failedAttempts: -4, lockedUntil: -9 }, { failedAttempts: 0, lockedUntil: 0 }],
    ['"x" attempts', { failedAttempts: 'x' }, { failedAttempts: 0 }],
    ['10^9 attempts', { failedAttempts: 1e9 }, { failedAttempts: 1_000_000 }],
    ['no object at all', 'garbage', { failedAttempts: 0, lastFailureAt: 0, lockedUntil: 0 }],
  ])('restores %s corrected', (_name, stored, expected) => {
    const { c } = clocks();
    const at = (value: unknown) =>
      typeof value === 'string' && value.startsWith('NOW') ? c.wall + Number(value.slice(3) || 0) : value;
    const input = typeof stored === 'object' ? Object.fromEntries(Object.entries(stored).map(([k, v]) => [k, at(v)])) : stored;
    const want = Object.fromEntries(Object.entries(expected).map(([k, v]) => [k, at(v)]));
    expect(UnlockGuard.restore(input, c).record).toMatchObject(want);
  });

  it('reads any stored shape as numbers in range', () => {
    expect(sanitizeGuardRecord({ failedAttempts: Infinity, lastFailureAt: NaN, lockedUntil: null })).toEqual({
      failedAttempts: 0,
      lastFailureAt: 0,
      lockedUntil: 0,
    });
  });
});
