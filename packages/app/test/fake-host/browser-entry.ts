/**
 * The fake host for a plain browser page, loaded before the page's own scripts (an init script of
 * the browser tests): it answers the page's bridge behind `fetch` and is reachable as
 * `window.__fakeHost`, so a test can seed it, read what the page asked for and send events.
 */
import { FakeHost } from './fake-host';
import { installFetchShim } from './install';

declare global {
  var __fakeHost: FakeHost | undefined;
}

const host = new FakeHost();
installFetchShim(host);
globalThis.__fakeHost = host;
