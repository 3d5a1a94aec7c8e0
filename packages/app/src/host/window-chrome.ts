/** What the page's own title bar needs of its window. */
import { closeWindow, isWindowMaximized, minimizeWindow, onWindowResized, toggleMaximizeWindow } from './facilities/window';
import type { HostOs } from './host-os';

export interface WindowChrome {
  /** "native-overlay": the system draws the window buttons; "custom": the page draws them. */
  chrome: 'native-overlay' | 'custom';
  /** Pixels kept free at the start of the title bar for the system's buttons. */
  inlineStartInset: number;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  /** Asks the window to close; the host's close policy decides what happens. */
  close(): Promise<void>;
  isMaximized(): Promise<boolean>;
  /** Calls back with the maximised state after every resize; the stop function works at once. */
  onMaximizeChange(callback: (maximized: boolean) => void): () => void;
}

function onMaximizeChange(callback: (maximized: boolean) => void): () => void {
  let stopped = false;
  const stopListening = onWindowResized(() => {
    if (stopped) return;
    isWindowMaximized().then(
      (maximized) => {
        if (!stopped) callback(maximized);
      },
      () => undefined,
    );
  });
  return () => {
    stopped = true;
    stopListening();
  };
}

export function windowChromeFor(os: HostOs): WindowChrome {
  const mac = os === 'macos';
  return {
    chrome: mac ? 'native-overlay' : 'custom',
    inlineStartInset: mac ? 78 : 0,
    minimize: () => minimizeWindow(),
    toggleMaximize: () => toggleMaximizeWindow(),
    close: () => closeWindow(),
    isMaximized: () => isWindowMaximized(),
    onMaximizeChange,
  };
}
