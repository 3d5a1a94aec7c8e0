import { afterEach, vi } from 'vitest';
import type { BridgeTransport } from '../../src/host/bridge';

/** A fresh page load: new bridge and probe modules, the given transport behind the bridge. */
async function pageLoad(transport: BridgeTransport) {
  vi.resetModules();
  const bridge = await import('../../src/host/bridge');
  bridge.setBridgeTransport(transport);
  return import('../../src/host/host-os');
}

const answer = (value: unknown) => ({ status: 200, contentType: 'application/json', body: new TextEncoder().encode(JSON.stringify(value)) });

afterEach(() => {
  vi.useRealTimers();
});

describe('detectHostOs', () => {
  it('answers "windows" after 1,500 ms when the host stays silent, and never asks again', async () => {
    vi.useFakeTimers();
    let asked = 0;
    const { detectHostOs } = await pageLoad(() => {
      asked++;
      return new Promise(() => undefined);
    });
    let result: string | null = null;
    void detectHostOs().then((os) => (result = os));
    await vi.advanceTimersByTimeAsync(1499);
    expect(result).toBeNull();
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toBe('windows');
    expect(await detectHostOs()).toBe('windows');
    expect(asked).toBe(1);
  });

  it.each([
    ['linux', 'linux'],
    ['macos', 'macos'],
    ['windows', 'windows'],
    ['freebsd', 'windows'],
    [null, 'windows'],
  ])('host answer %j reads as %j', async (reply, expected) => {
    const { detectHostOs } = await pageLoad(async () => answer(reply));
    expect(await detectHostOs()).toBe(expected);
  });

  it('a rejected probe reads as "windows"', async () => {
    const { detectHostOs } = await pageLoad(async () => ({ status: 400, contentType: 'application/json', body: new TextEncoder().encode('"сбой"') }));
    expect(await detectHostOs()).toBe('windows');
  });
});
