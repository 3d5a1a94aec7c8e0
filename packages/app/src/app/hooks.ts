/** How components reach the controller, its state and the texts. */
import { useContext, useMemo, useSyncExternalStore } from 'react';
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

/** The texts of the state's locale; the same object while the locale stays. */
export function useStrings(): UiStrings {
  const { locale } = useAppState();
  return useMemo(() => stringsFor(locale), [locale]);
}
