/** The page's own window. */
import { invoke, listen } from '../bridge';
import { hostEvents } from '../events';

/** The label of the main window, the one window that shows the page. */
export const MAIN_WINDOW = 'main';

export async function minimizeWindow(label = MAIN_WINDOW): Promise<void> {
  await invoke('plugin:window|minimize', { label });
}

export async function toggleMaximizeWindow(label = MAIN_WINDOW): Promise<void> {
  await invoke('plugin:window|toggle_maximize', { label });
}

/** Asks the window to close; the host's close policy decides what happens. */
export async function closeWindow(label = MAIN_WINDOW): Promise<void> {
  await invoke('plugin:window|close', { label });
}

export async function isWindowMaximized(label = MAIN_WINDOW): Promise<boolean> {
  return (await invoke<boolean>('plugin:window|is_maximized', { label })) === true;
}

export interface WindowSize {
  width: number;
  height: number;
}

/** Every resize of the window; the stop function works at once. */
export function onWindowResized(handler: (size: WindowSize) => void): () => void {
  return listen<WindowSize>(hostEvents.windowResized, handler);
}
