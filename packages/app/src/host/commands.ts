/** The host's own commands and events that the boot, the tray and the host object use. */
import { invoke, invokeRaw, listen } from './bridge';
import { bytesOrNull } from './answers';
import type { DesktopStrings } from './desktop-strings';
import { hostEvents } from './events';

export const SAVE_NAME_HEADER = 'x-save-name';

/** Tells the host the page has drawn its first frame (the host then shows the window once). */
export async function shellReady(): Promise<void> {
  await invoke('shell_ready');
}

/** Creates (or replaces) the tray icon with the texts of the page's locale. */
export async function initTray(strings: DesktopStrings): Promise<void> {
  const { quickNote, open, autostart, quit, tooltip } = strings.tray;
  await invoke('tray_init', { labels: { quickNote, open, autostart, quit, tooltip } });
}

/** Bytes of a file the system opened with the app, or null when it does not exist. */
export async function readOpenedFile(path: string): Promise<Uint8Array | null> {
  return bytesOrNull('read_opened_file', await invoke<unknown>('read_opened_file', { path }));
}

/** Hands the bytes to the host's save dialog; true when written, false when the user cancelled. */
export async function saveFile(name: string, data: Uint8Array): Promise<boolean> {
  return (await invokeRaw<boolean>('save_file', data, { [SAVE_NAME_HEADER]: name })) === true;
}

/** The own-scheme links waiting in the host; the host's list is emptied by this call. */
export async function authTake(): Promise<string[]> {
  const links = await invoke<unknown>('auth_take');
  return Array.isArray(links) ? links.filter((link): link is string => typeof link === 'string') : [];
}

/** File paths opened from the system; the host holds its launch's files until someone listens. */
export function onOpenFile(handler: (paths: string[]) => void): () => void {
  return listen<unknown>(hostEvents.openFile, (paths) => {
    if (Array.isArray(paths)) handler(paths.filter((path): path is string => typeof path === 'string'));
  });
}

/** Links of the app's own scheme, one per event. */
export function onAuthLink(handler: (link: string) => void): () => void {
  return listen<unknown>(hostEvents.authCallback, (link) => {
    if (typeof link === 'string') handler(link);
  });
}

/** The tray's quick-note item (the host shows the window before it sends the event). */
export function onQuickNoteEvent(handler: () => void): () => void {
  return listen(hostEvents.quickNote, () => handler());
}
