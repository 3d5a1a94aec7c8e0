/** How components reach the controller, its state and the texts. */
import { useContext, useMemo, useRef, useSyncExternalStore } from 'react';
import type { AppController } from '../controller';
import { stringsFor, type UiStrings } from '../i18n';
import type { AppState } from '../state';
import { AppContext } from './AppContext';

export function useApp(): AppController {
  const controller = useContext(AppContext);
  if (controller === null) throw new Error('useApp() требует <AppProvider>');
  return controller;
}

/** The current state; the component renders again after every change. */
export function useAppState(): AppState {
  const controller = useApp();
  return useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
}

/**
 * One value derived from the state; the component renders again only when it changes (`Object.is`).
 * The selector must answer the same value for the same state: a value found in the state, or one
 * kept by identity.
 */
export function useAppSelector<T>(select: (state: AppState) => T): T {
  const controller = useApp();
  const read = () => select(controller.getState());
  return useSyncExternalStore(controller.subscribe, read, read);
}

/**
 * The named fields of the state, as one object kept while each field is the same (`Object.is`): the
 * component renders again only when one of them changes, not after every change of the state. The
 * names are the same on every render.
 */
export function useAppFields<K extends keyof AppState>(...keys: K[]): Pick<AppState, K> {
  const controller = useApp();
  const kept = useRef<Pick<AppState, K> | null>(null);
  const read = () => {
    const state = controller.getState();
    const last = kept.current;
    if (last !== null && keys.every((key) => Object.is(last[key], state[key]))) return last;
    const picked = {} as Pick<AppState, K>;
    for (const key of keys) picked[key] = state[key];
    kept.current = picked;
    return picked;
  };
  return useSyncExternalStore(controller.subscribe, read, read);
}

const localeOf = (state: AppState) => state.locale;

/** The texts of the state's locale; the same object while the locale stays, and no render for other changes. */
export function useStrings(): UiStrings {
  const locale = useAppSelector(localeOf);
  return useMemo(() => stringsFor(locale), [locale]);
}
