/**
 * Makes the controller for the host, wires its toasts to the toast provider, boots and disposes of
 * it, and feeds it the browser's events: network, visibility (a hidden page saves, then locks) and
 * focus.
 */
import { useEffect, useLayoutEffect, useMemo, type ReactNode } from 'react';
import { useToast } from '@pernoka/ui';
import type { AppHost } from '../boot/host-types';
import { installPageHandles } from '../boot/page-handles';
import { AppController } from '../controller';
import type { Locale } from '../i18n';
import { saveActiveEditor } from './active-editor';
import { AppContext } from './AppContext';
import { controllerSeams } from './seams';

export interface AppProviderProps {
  host: AppHost;
  locale?: Locale;
  children?: ReactNode;
  /** A controller made elsewhere (tests); otherwise one is made for the host. */
  controller?: AppController;
}

export function AppProvider({ host, locale, children, controller: given }: AppProviderProps) {
  const controller = useMemo(
    () => given ?? new AppController(host, () => undefined, locale ?? 'ru', { flushEditor: saveActiveEditor, seams: controllerSeams }),
    [host, locale, given],
  );
  const toasts = useToast();
  const show = toasts.show;

  // Connected before boot starts (the effect below): a toast raised early in boot must reach the
  // display, such as the folder-unavailable toast with its folder choice.
  useLayoutEffect(() => {
    controller.setToastSink((toast) => {
      const action = toast.onAction;
      show({
        message: toast.message,
        ...(toast.actionLabel !== undefined ? { actionLabel: toast.actionLabel } : {}),
        ...(action ? { onAction: () => void Promise.resolve(action()).catch(() => undefined) } : {}),
      });
    });
  }, [controller, show]);

  // Booted once the tree is committed, before its first paint: the first host requests then travel
  // while the page paints instead of after it.
  useLayoutEffect(() => {
    controller.boot().catch((error: unknown) => console.error('[pernoka] boot failed', error));
    return () => controller.dispose();
  }, [controller]);

  useEffect(() => {
    const update = () => controller.setOnline(navigator.onLine !== false);
    update();
    window.addEventListener('online', update);
    window.addEventListener('offline', update);
    return () => {
      window.removeEventListener('online', update);
      window.removeEventListener('offline', update);
    };
  }, [controller]);

  // The hide road, in one place: the open editor's pending edits are written first, then the
  // unlocked notes are locked, so a save never races the lock that drops its key.
  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState !== 'hidden') return;
      void Promise.resolve()
        .then(saveActiveEditor)
        .catch(() => undefined)
        .then(() => controller.lockAll());
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => document.removeEventListener('visibilitychange', onVisibility);
  }, [controller]);

  useEffect(() => {
    const comeBack = () => {
      if (document.visibilityState !== 'visible') return;
      void controller
        .rescanVault()
        .then(() => controller.resumeSync())
        .catch(() => undefined);
    };
    document.addEventListener('visibilitychange', comeBack);
    window.addEventListener('focus', comeBack);
    return () => {
      document.removeEventListener('visibilitychange', comeBack);
      window.removeEventListener('focus', comeBack);
    };
  }, [controller]);

  useEffect(() => installPageHandles(controller), [controller]);

  return <AppContext.Provider value={controller}>{children}</AppContext.Provider>;
}
