import { afterEach, expect, test } from 'vitest';
import { setBridgeTransport } from '../../src/host/bridge';
import { followPageBackground } from '../../src/host/window-background';
import { startFakeHost } from '../fake-host/use-fake-host';

afterEach(() => {
  setBridgeTransport(null);
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.style.removeProperty('--bg');
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

test('the host hears the theme background at start and at each change of the theme, once per colour', async () => {
  const host = startFakeHost();
  const root = document.documentElement;
  root.style.setProperty('--bg', '#faf9f5');
  const stop = followPageBackground(root);
  await settle();
  // A dark theme: its background reaches the host; the same colour again sends nothing.
  root.style.setProperty('--bg', '#000008');
  root.setAttribute('data-theme', 'ink');
  await settle();
  root.setAttribute('data-theme', 'ink-again');
  await settle();
  stop();
  root.setAttribute('data-theme', 'paper');
  await settle();
  const sent = host.calls.filter((call) => call.command === 'window_background').map((call) => call.args.color);
  expect(sent).toEqual(['#faf9f5', '#000008']);
});
