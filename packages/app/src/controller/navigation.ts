/** Moving between screens: the route and its back stack, opening a note, and the system's back. */
import { BACK_STACK_LIMIT, LIST_ROUTE, ONE_WAY, prefKeys, type Route } from '../state';
import { LAST_OPENED_LIMIT } from './constants';
import type { AppController } from './controller';
import { forgetFreeName } from './note-ops';

export function navigate(c: AppController, route: Route, options: { replace?: boolean } = {}): void {
  const state = c.getState();
  const current = state.route;
  if (current.name === 'note' && !(route.name === 'note' && route.id === current.id)) {
    void c.discardIfUntouched(current.id).catch(() => undefined);
  }
  const keep = options.replace === true || ONE_WAY.includes(current.name);
  const stack = keep ? state.stack : [...state.stack, current];
  c.patch({
    route,
    stack: stack.slice(-BACK_STACK_LIMIT),
    libraryOpen: false,
    paletteOpen: false,
    firstRun: state.firstRun && route.name === 'note',
  });
}

export function back(c: AppController): void {
  const stack = [...c.getState().stack];
  const previous = stack.pop() ?? LIST_ROUTE;
  c.patch({ route: previous, stack, infoOpen: false });
}

export function openNote(c: AppController, path: string): void {
  forgetFreeName(c, path);
  const lastOpened = [path, ...c.getState().lastOpened.filter((known) => known !== path)].slice(0, LAST_OPENED_LIMIT);
  c.patch({ lastOpened });
  c.persistPref(prefKeys.lastOpened, lastOpened);
  navigate(c, { name: 'note', id: path });
  c.seams.sync?.noteOpened();
}

/** Closes the first open thing, or goes back; false when there is nothing to close or go back to. */
export function handleSystemBack(c: AppController): boolean {
  const s = c.getState();
  if (s.paletteOpen) c.togglePalette(false);
  else if (s.shareOpen) c.toggleShare(false);
  else if (s.debugOpen) c.toggleDebug(false);
  else if (s.infoOpen) c.toggleInfo(false);
  else if (s.libraryOpen) c.toggleLibrary(false);
  else if (s.focusMode) c.toggleFocusMode(false);
  else if (s.stack.length > 0) back(c);
  else if (s.route.name !== 'list') navigate(c, LIST_ROUTE, { replace: true });
  else if (s.folder !== null || s.tag !== null) c.openFolder(null);
  else return false;
  return true;
}
