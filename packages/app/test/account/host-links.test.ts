import { afterEach, describe, expect, it } from 'vitest';
import { buildDesktopHost } from '../../src/boot/desktop-host';
import type { AuthCallback } from '../../src/boot/host-types';
import { setBridgeTransport } from '../../src/host/bridge';
import { startFakeHost } from '../fake-host/use-fake-host';

afterEach(() => setBridgeTransport(null));

const ticks = async (n = 10) => {
  for (let i = 0; i < n; i++) await new Promise((resolve) => setTimeout(resolve, 0));
};

describe("the desktop host's sign-in links, read by the app's parser", () => {
  it('the boot takes the first link it can read; the others in the list are dropped', async () => {
    const fake = startFakeHost();
    fake.pendingLinks = ['pernoka://auth?nonce=only', 'pernoka://auth#token=first', 'PERNOKA://auth?token=second'];
    const { host } = await buildDesktopHost();
    expect(await host.takeInitialAuthCallback()).toMatchObject({ magicToken: 'first' });
    expect(fake.pendingLinks).toEqual([]);
    expect(await host.takeInitialAuthCallback()).toBeNull();
  });

  it('an announced link is handed on and empties the list, older links included; a link it cannot read is ignored and left', async () => {
    const fake = startFakeHost();
    const { host } = await buildDesktopHost();
    const got: AuthCallback[] = [];
    const stop = host.onAuthCallback((callback) => got.push(callback));
    await ticks();
    fake.pendingLinks = ['pernoka://auth?nonce=only'];
    fake.emit('pernoka://auth-callback', 'pernoka://auth?nonce=only');
    await ticks();
    expect(got).toEqual([]);
    expect(fake.pendingLinks).toEqual(['pernoka://auth?nonce=only']);

    fake.pendingLinks.push('pernoka://auth?token=old', 'pernoka://auth?access_token=a&nonce=n');
    fake.emit('pernoka://auth-callback', 'pernoka://auth?access_token=a&nonce=n');
    await ticks();
    expect(got.map((callback) => [callback.accessToken, callback.nonce])).toEqual([['a', 'n']]);
    expect(fake.pendingLinks).toEqual([]);

    stop();
    fake.emit('pernoka://auth-callback', 'pernoka://auth?token=late');
    await ticks();
    expect(got).toHaveLength(1);
  });
});
