/**
 * The page's own title bar (the host turns the system frame off): a drag region that moves the
 * window, a double click that maximises or restores it, and the minimise, maximise and close buttons.
 */
import { useEffect, useState } from 'react';
import { useApp, useStrings } from '../app/hooks';
import { DRAG_REGION_ATTRIBUTE } from '../host/facilities/window-drag';

const drag = { [DRAG_REGION_ATTRIBUTE]: 'true' };

const glyph = { width: 10, height: 10, viewBox: '0 0 10 10', fill: 'none', stroke: 'currentColor', strokeWidth: 1, 'aria-hidden': true } as const;

const MinimizeGlyph = () => (
  <svg {...glyph}>
    <path d="M0 5h10" />
  </svg>
);
const MaximizeGlyph = () => (
  <svg {...glyph}>
    <rect x="0.5" y="0.5" width="9" height="9" />
  </svg>
);
const RestoreGlyph = () => (
  <svg {...glyph}>
    <rect x="0.5" y="2.5" width="7" height="7" />
    <path d="M2.5 2.5V0.5h7v7h-2" />
  </svg>
);
const CloseGlyph = () => (
  <svg {...glyph}>
    <path d="M0 0l10 10M10 0L0 10" />
  </svg>
);

export function TitleBar() {
  const controller = useApp();
  const strings = useStrings();
  const chrome = controller.host.platform.window ?? null;
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (chrome === null) return;
    let live = true;
    chrome.isMaximized().then(
      (on) => {
        if (live) setMaximized(on);
      },
      () => undefined,
    );
    const stop = chrome.onMaximizeChange(setMaximized);
    return () => {
      live = false;
      stop();
    };
  }, [chrome]);

  if (chrome === null) return null;
  const run = (operation: () => Promise<void>) => () => void operation().catch(() => undefined);

  return (
    <div
      className="pa-titlebar"
      {...drag}
      onDoubleClick={(event) => {
        if ((event.target as Element).closest('.pa-titlebar__controls')) return;
        run(() => chrome.toggleMaximize())();
      }}
      style={chrome.inlineStartInset > 0 ? { paddingInlineStart: chrome.inlineStartInset } : undefined}
    >
      <span className="pa-titlebar__space" {...drag} />
      {chrome.chrome !== 'native-overlay' && (
        <div className="pa-titlebar__controls">
          <button type="button" className="pa-titlebar__button" aria-label={strings.window.minimize} onClick={run(() => chrome.minimize())}>
            <MinimizeGlyph />
          </button>
          <button
            type="button"
            className="pa-titlebar__button"
            aria-label={maximized ? strings.window.restore : strings.window.maximize}
            onClick={run(() => chrome.toggleMaximize())}
          >
            {maximized ? <RestoreGlyph /> : <MaximizeGlyph />}
          </button>
          <button
            type="button"
            className="pa-titlebar__button pa-titlebar__button--close"
            aria-label={strings.window.close}
            onClick={run(() => chrome.close())}
          >
            <CloseGlyph />
          </button>
        </div>
      )}
    </div>
  );
}
