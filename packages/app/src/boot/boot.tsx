/**
 * The page boot: builds the host object, renders the application, tells the host two animation
 * frames later that the page has drawn (the host shows the window only then), and 200 ms after
 * rendering starts the shell services: the tray, the default global hotkey, the quick-note event
 * and the update policy.
 */
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from '../app/AppRoot';
import { AppShell } from '../shell/AppShell';
import { initTray, onQuickNoteEvent, shellReady } from '../host/commands';
import { afterFirstFrames } from '../host/ready';
import { deliverIntent } from '../intents';
import { startUpdatePolicy } from '../update';
import { buildDesktopHost, type DesktopHostOptions } from './desktop-host';
import type { BootRecord } from './host-types';

/** The shell services start this long after the render call. */
export const SHELL_SERVICES_DELAY_MS = 200;

export const NO_ROOT_TEXT = 'нет контейнера #root';

/** Each step waits for the one before; the update policy then runs for the life of the page. */
export async function startShellServices(record: BootRecord): Promise<void> {
  try {
    await initTray(record.strings);
  } catch {
    // Without a tray the window is still reachable.
  }
  await record.hotkey.bootDefault(record.hotkeyAccelerator);
  // The tray's quick-note item: the host has brought the window forward; the shell opens the quick note.
  onQuickNoteEvent(() => deliverIntent({ kind: 'new-note' }));
  startUpdatePolicy(record.updater, record.strings);
}


/** The page entry, called once when the main script has been evaluated. */
export async function bootDesktop(options: DesktopHostOptions = {}): Promise<void> {
  const container = document.getElementById('root');
  if (container === null) throw new Error(NO_ROOT_TEXT);
  const record = await buildDesktopHost(options);
  createRoot(container).render(
    <StrictMode>
      <AppRoot host={record.host} locale={record.locale} shell={<AppShell />} />
    </StrictMode>,
  );
  // Two animation frames after the render call; a hidden window (the start) runs no frames, so there
  // the report follows as soon as the render has been committed.
  afterFirstFrames(
    () => void shellReady().catch(() => undefined),
    () => container.childElementCount > 0,
  );
  setTimeout(() => void startShellServices(record).catch(() => undefined), SHELL_SERVICES_DELAY_MS);
}
