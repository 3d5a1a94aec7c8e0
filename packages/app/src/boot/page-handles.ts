/**
 * The page functions the host calls, and the handle automated tests reach the controller through.
 *
 * - `window.__pernokaFlush()`: before the tray's quit, a close that really closes and a restart, the
 *   host calls it and waits for it (at most 3 s): the open editor's pending save is written, the
 *   writes in flight are waited for, then the vault's index snapshot is written.
 * - `window.__pernokaDebug`: only while the page is driven by automation (`navigator.webdriver`, which
 *   the app sets only when the test build runs under WebKitWebDriver, and which Chromium sets under
 *   Playwright); a release build never exposes it.
 */
import type { AppController } from '../controller';

export interface PernokaDebugHandle {
  controller: AppController;
}

declare global {
  interface Window {
    __pernokaFlush?: () => Promise<void>;
    __pernokaDebug?: PernokaDebugHandle;
  }
}

export function underAutomation(): boolean {
  return typeof navigator !== 'undefined' && navigator.webdriver === true;
}

/** Writes what the page holds before the program ends. */
export async function flushBeforeExit(controller: AppController): Promise<void> {
  await controller.settleWrites();
  await controller.vaultRef?.close().catch(() => undefined);
}

/** Installs the page functions for the controller; answers a function that removes them again. */
export function installPageHandles(controller: AppController): () => void {
  if (typeof window === 'undefined') return () => undefined;
  const flush = () => flushBeforeExit(controller);
  window.__pernokaFlush = flush;
  const debug: PernokaDebugHandle | null = underAutomation() ? { controller } : null;
  if (debug !== null) window.__pernokaDebug = debug;
  return () => {
    if (window.__pernokaFlush === flush) delete window.__pernokaFlush;
    if (debug !== null && window.__pernokaDebug === debug) delete window.__pernokaDebug;
  };
}
