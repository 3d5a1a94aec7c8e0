/** The window's keyboard shortcuts: which keys do what, and the listener that runs them. */
import { useEffect } from 'react';
import type { AppController } from '../controller';
import { togglePinOfRoute } from '../screens/palette/app-commands';
import { escapeGoesBack } from './ScreenHeader';

export type ShortcutAction =
  | 'escape'
  | 'back'
  | 'new-note-in-folder'
  | 'new-note'
  | 'search'
  | 'palette'
  | 'library'
  | 'settings'
  | 'focus-mode'
  | 'transfer'
  | 'raw-mode'
  | 'pin';

export type ShortcutKeys = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'> & { altKey?: boolean };

/** The action of a key press, or null. Ctrl and Meta both count as Mod; Alt alone counts only with Left. */
export function shortcutFor(event: ShortcutKeys): ShortcutAction | null {
  const key = event.key.toLowerCase();
  if (key === 'escape') return 'escape';
  if (key === 'arrowleft' && event.altKey === true && !event.ctrlKey && !event.metaKey && !event.shiftKey) return 'back';
  if (!event.ctrlKey && !event.metaKey) return null;
  const shift = event.shiftKey;
  switch (key) {
    case 'n':
      return shift ? 'new-note-in-folder' : 'new-note';
    case 'k':
      return 'search';
    case 'p':
      return shift ? 'pin' : 'palette';
    case 's':
      return shift ? 'search' : null;
    case '\\':
      return 'library';
    case ',':
      return 'settings';
    case 'f':
      return shift ? 'focus-mode' : null;
    case 'e':
      return shift ? 'transfer' : 'raw-mode';
    default:
      return null;
  }
}

/** Runs the action; the controller's operations are started, never awaited. */
export function runShortcut(controller: AppController, action: ShortcutAction): void {
  const state = controller.getState();
  const quiet = (work: Promise<unknown>) => void work.catch(() => undefined);
  switch (action) {
    case 'escape':
      if (state.paletteOpen) controller.togglePalette(false);
      else if (state.focusMode) controller.toggleFocusMode(false);
      else if (state.libraryOpen) controller.toggleLibrary(false);
      else if (escapeGoesBack()) controller.back();
      return;
    case 'back':
      if (escapeGoesBack()) controller.back();
      return;
    case 'new-note-in-folder':
      quiet(state.folder !== null ? controller.createNote(state.folder) : controller.createNote());
      return;
    case 'new-note':
      quiet(controller.createNote());
      return;
    case 'search':
      controller.navigate({ name: 'search' });
      return;
    case 'palette':
      controller.togglePalette();
      return;
    case 'library':
      controller.toggleLibrary();
      return;
    case 'settings':
      controller.openSettings();
      return;
    case 'focus-mode':
      controller.toggleFocusMode();
      return;
    case 'transfer':
      controller.navigate({ name: 'settings', section: 'transfer' });
      return;
    case 'raw-mode':
      controller.toggleRawMode();
      return;
    case 'pin': {
      const work = togglePinOfRoute(controller, state);
      if (work) quiet(work);
      return;
    }
  }
}

/** The shell's `keydown` listener on the window; a press whose default was prevented is left alone. */
export function useShortcuts(controller: AppController): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const action = shortcutFor(event);
      if (action === null) return;
      if (action !== 'escape') event.preventDefault();
      runShortcut(controller, action);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [controller]);
}
