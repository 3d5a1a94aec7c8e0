/** The page's host adapters as a browser script (`window.__pernokaHost`), for browser tests that drive them. */
import * as host from '../../src/host/index';

declare global {
  var __pernokaHost: typeof host | undefined;
}

globalThis.__pernokaHost = host;
