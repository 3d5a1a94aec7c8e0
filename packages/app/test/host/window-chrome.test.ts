import { afterEach } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { windowChromeFor } from '../../src/host/window-chrome';
import { startFakeHost } from '../fake-host/use-fake-host';

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

afterEach(() => {
  setBridgeTransport(null);
});

describe('windowChromeFor', () => {
  it.each([
    ['macos', 'native-overlay', 78],
    ['linux', 'custom', 0],
    ['windows', 'custom', 0],
  ] as const)('%s: %s chrome, inset %d', (os, chrome, inset) => {
    expect(windowChromeFor(os)).toMatchObject({ chrome, inlineStartInset: inset });
  });

  it('acts on the page’s own window', async () => {
    const host = startFakeHost();
    const chrome = windowChromeFor('linux');
    await chrome.minimize();
    await chrome.toggleMaximize();
    expect(await chrome.isMaximized()).toBe(true);
    await chrome.close();
    expect(host.window).toMatchObject({ minimized: true, maximized: true, closeRequests: 1 });
    expect(host.calls.every((c) => c.args.label === 'main')).toBe(true);
  });

  it('onMaximizeChange asks after each resize and hands over the answer', async () => {
    const host = startFakeHost();
    const chrome = windowChromeFor('linux');
    const seen: boolean[] = [];
    const stop = chrome.onMaximizeChange((maximized) => seen.push(maximized));
    await settle();
    await chrome.toggleMaximize();
    await settle();
    host.resizeWindow(900, 700, false);
    await settle();
    stop();
    host.resizeWindow(1000, 700, true);
    await settle();
    expect(seen).toEqual([true, false]);
  });

  it('a stop called at once ends the subscription once it exists', async () => {
    const host = startFakeHost();
    const seen: boolean[] = [];
    windowChromeFor('linux').onMaximizeChange((m) => seen.push(m))();
    await settle();
    host.resizeWindow(900, 700, true);
    await settle();
    expect(seen).toEqual([]);
    expect(host.listening.has('window://resized')).toBe(false);
  });
});
