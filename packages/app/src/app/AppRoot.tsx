/**
 * The application root: the theme provider, the toast provider, the application provider and, inside
 * them, the shell. Until the shell exists, a plain screen with the product's name stands in its place
 * and says when the application is still loading.
 */
import type { ReactNode } from 'react';
import { EmptyState, Spinner, ThemeProvider, ToastProvider } from '@pernoka/ui';
import type { AppHost } from '../boot/host-types';
import type { Locale } from '../i18n';
import { AppProvider } from './AppProvider';
import { useAppState, useStrings } from './hooks';

export interface AppRootProps {
  host: AppHost;
  locale: Locale;
  /** What renders inside the providers; the stand-in screen when absent. */
  shell?: ReactNode;
}

function ShellStandIn() {
  const state = useAppState();
  const strings = useStrings();
  return (
    <main className="pa-standin" aria-busy={state.booting}>
      <EmptyState
        title={strings.app.wordmark}
        description={state.booting ? strings.app.loading : undefined}
        icon={state.booting ? <Spinner size={24} label={strings.app.loading} /> : undefined}
      />
    </main>
  );
}

export function AppRoot({ host, locale, shell }: AppRootProps) {
  return (
    <ThemeProvider>
      <ToastProvider>
        <AppProvider host={host} locale={locale}>
          {shell ?? <ShellStandIn />}
        </AppProvider>
      </ToastProvider>
    </ThemeProvider>
  );
}
