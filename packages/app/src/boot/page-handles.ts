/**
 * The page functions the host calls, and the handle automated tests reach the controller through.
 *
 * - `window.__pernokaFlush(keys)`: before the tray's quit, a close that really closes and a restart,
 *   the host calls it with the number of key presses it has handed the page and waits for it (at most
 *   25 s): the presses still on their way are waited for, the open editor's pending save is written,
 *   the writes in flight are waited for, then the vault's index snapshot is written.
 * - `window.__pernokaDebug`: only while the page is driven by automation (`navigator.webdriver`, which
 *   the app sets only when the test build runs under WebKitWebDriver, and which Chromium sets under
 *   Playwright); a release build never exposes it.
 */
import { mountStockEditor } from '@pernoka/editor';
import { activeEditor } from '../app/active-editor';
import { countArrivingKeys, keysArrived } from './key-arrival';
import type { AppController } from '../controller';

export interface PernokaDebugHandle {
  controller: AppController;
  /** The open note editor's view, or null. */
  editorView(): unknown;
  /** A plain CodeMirror view of `doc` in `parent`, the benches' floor in the same web view. */
  mountStockEditor: typeof mountStockEditor;
}

declare global {
  interface Window {
    __pernokaFlush?: (keysHanded?: unknown) => Promise<void>;
    __pernokaDebug?: PernokaDebugHandle;
  }
}

export function underAutomation(): boolean {
  return typeof navigator !== 'undefined' && navigator.webdriver === true;
}

/**
 * Writes what the page holds before the program ends; first, within a bound, the key presses the host
 * has handed the page (`keysHanded`, when it tells) are waited for, so that the last letters typed are
 * in what is written.
 */
export async function flushBeforeExit(controller: AppController, keysHanded?: unknown): Promise<void> {
  await keysArrived(keysHanded);
  await controller.settleWrites();
  await controller.vaultRef?.close().catch(() => undefined);
}

/** Installs the page functions for the controller; answers a function that removes them again. */
export function installPageHandles(controller: AppController): () => void {
  if (typeof window === 'undefined') return () => undefined;
  countArrivingKeys();
  const flush = (keysHanded?: unknown) => flushBeforeExit(controller, keysHanded);
  window.__pernokaFlush = flush;
  const debug: PernokaDebugHandle | null = underAutomation() ? { controller, editorView: () => activeEditor()?.view ?? null, mountStockEditor } : null;
  if (debug !== null) window.__pernokaDebug = debug;
  return () => {
    if (window.__pernokaFlush === flush) delete window.__pernokaFlush;
    if (debug !== null && window.__pernokaDebug === debug) delete window.__pernokaDebug;
  };
}
