/**
 * The application root: the theme provider, the toast provider and the application provider around
 * the shell.
 */
import type { ReactNode } from 'react';
import { ThemeProvider, ToastProvider } from '@pernoka/ui';
import type { AppHost } from '../boot/host-types';
import type { Locale } from '../i18n';
import { AppShell } from '../shell/AppShell';
import { AppProvider } from './AppProvider';

export interface AppRootProps {
  host: AppHost;
  locale?: Locale;
  /** What renders inside the providers; the application shell by default. */
  shell?: ReactNode;
}

export function AppRoot({ host, locale, shell }: AppRootProps) {
  return (
    <ThemeProvider>
      <ToastProvider>
        <AppProvider host={host} {...(locale !== undefined ? { locale } : {})}>
          {shell ?? <AppShell />}
        </AppProvider>
      </ToastProvider>
    </ThemeProvider>
  );
}
