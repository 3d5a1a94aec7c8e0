import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { arrivedKeys, countArrivingKeys, keysArrived } from '../../src/boot/key-arrival';

// The page's window as the keyboard reaches it: a script cannot make a trusted key press in jsdom.
const listeners: ((event: { isTrusted: boolean }) => void)[] = [];
const page = { addEventListener: (type: string, listener: never) => type === 'keydown' && listeners.push(listener) } as unknown as Window;
const keydown = (isTrusted: boolean) => listeners.forEach((listener) => listener({ isTrusted }));
const press = () => keydown(true);

describe('the flush waits for the key presses still on their way', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    countArrivingKeys(page);
  });
  afterEach(() => vi.useRealTimers());

  it('resolves only once the told presses have arrived, in the task after the last', async () => {
    const base = arrivedKeys();
    let done = false;
    void keysArrived(base + 3).then(() => (done = true));
    press();
    press();
    await vi.advanceTimersByTimeAsync(200);
    expect(done).toBe(false);
    press();
    expect(done).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
    // A script's made-up key press is no key of the keyboard.
    keydown(false);
    expect(arrivedKeys()).toBe(base + 3);
  });

  it.each([
    ['nothing told', undefined],
    ['no number', 'five'],
    ['presses that have all arrived', 0],
  ])('resolves at once with %s', async (_, expected) => {
    let done = false;
    void keysArrived(expected).then(() => (done = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });

  it('waits while presses keep coming, and gives up once they stop or at its bound', async () => {
    let stalled = false;
    void keysArrived(arrivedKeys() + 5, 5000, 1000).then(() => (stalled = true));
    await vi.advanceTimersByTimeAsync(900);
    press();
    await vi.advanceTimersByTimeAsync(900);
    expect(stalled).toBe(false);
    await vi.advanceTimersByTimeAsync(100);
    expect(stalled).toBe(true);

    let bounded = false;
    void keysArrived(arrivedKeys() + 100, 5000, 1000).then(() => (bounded = true));
    for (let i = 0; i < 9; i++) {
      await vi.advanceTimersByTimeAsync(500);
      press();
    }
    expect(bounded).toBe(false);
    await vi.advanceTimersByTimeAsync(500);
    expect(bounded).toBe(true);
  });

  it('takes no stall where the page was busy: its timer fired late, and keys may wait behind that work', async () => {
    let done = false;
    void keysArrived(arrivedKeys() + 2, 8000, 1000).then(() => (done = true));
    // The page's own work holds its timers back for 3 s.
    vi.setSystemTime(Date.now() + 3000);
    await vi.advanceTimersByTimeAsync(1000);
    expect(done).toBe(false);
    press();
    press();
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toBe(true);
  });
});
