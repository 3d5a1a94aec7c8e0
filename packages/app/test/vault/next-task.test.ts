import { describe, expect, it, vi } from 'vitest';
import { nextTask } from '../../src/vault';

describe('waiting for the next task in a page', () => {
  it('wakes every waiter after the tasks queued before, and leaves other messages to their listeners', async () => {
    const order: string[] = [];
    const others: unknown[] = [];
    const listener = (event: MessageEvent) => others.push(event.data);
    window.addEventListener('message', listener);
    try {
      setTimeout(() => order.push('timer'), 0);
      await new Promise((resolve) => setTimeout(resolve, 0));
      window.postMessage('someone else', '*');
      await Promise.all([nextTask().then(() => order.push('first')), nextTask().then(() => order.push('second'))]);
      await nextTask();
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(order).toEqual(['timer', 'first', 'second']);
      expect(others).toEqual(['someone else']);
    } finally {
      window.removeEventListener('message', listener);
    }
  });

  it('wakes the waiters of a second copy of the module in the same page (a script injected beside the app)', async () => {
    await nextTask();
    vi.resetModules();
    const second = (await import('../../src/vault/json-steps')).nextTask;
    expect(second).not.toBe(nextTask);
    const woken = await Promise.race([
      Promise.all([second(), nextTask(), second()]).then(() => true),
      new Promise((resolve) => setTimeout(() => resolve(false), 1000)),
    ]);
    expect(woken).toBe(true);
  });
});
