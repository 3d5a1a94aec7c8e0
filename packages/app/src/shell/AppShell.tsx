/**
 * The application frame: the title bar, then the screen of a full-screen route, or one, two or three
 * panes by the window's width, each routed screen behind its own error boundary; the overlays after.
 */
import { useEffect, useState, type CSSProperties, type ReactNode } from 'react';
import { paneBounds, useTheme } from '@pernoka/ui';
import { useApp, useAppSelector, useStrings } from '../app/hooks';
import { showsListAndNote, useLayout, useOrientation } from '../app/layout';
import type { AppState, Route } from '../state';
import { useIntents, useQuickNoteHotkey, useSystemBack } from './host-effects';
import { Overlays } from './Overlays';
import { FullScreenContent, LibraryContent, ListPaneContent, NotePaneContent, isFullScreen } from './panes';
import { PaneResizer } from './PaneResizer';
import type { ShellParts } from './parts';
import { shellParts } from './registry';
import { ScreenBoundary } from './ScreenBoundary';
import { useShortcuts } from './shortcuts';
import { TitleBar } from './TitleBar';
import { useEditorKey } from './useEditorKey';
import { useEditorKeepsFocus } from './focus-mode';

type Preview = { pane: 'library' | 'list'; width: number } | null;

const routeOf = (state: AppState) => state.route;
const focusModeOf = (state: AppState) => state.focusMode;

/** The route's name, a colon, and its `id` when it has one. */
export function boundaryKey(route: Route): string {
  return `${route.name}:${route.name === 'note' ? route.id : ''}`;
}

export interface AppShellProps {
  /** The screens and dialogs to mount; the app's registry by default. */
  parts?: ShellParts;
}

export function AppShell({ parts = shellParts }: AppShellProps) {
  const controller = useApp();
  // The frame follows only the route and the focus mode: every screen and pane reads the state it
  // shows itself, so a save (a new list of notes) does not draw the frame and its panes again.
  const route = useAppSelector(routeOf);
  const focusMode = useAppSelector(focusModeOf);
  const strings = useStrings();
  const theme = useTheme();
  const layout = useLayout();
  const { landscape, shortestSide } = useOrientation();
  const [preview, setPreview] = useState<Preview>(null);
  const [lastNote, setLastNote] = useState<string | null>(null);

  useEffect(() => {
    if (route.name === 'note') setLastNote(route.id);
  }, [route]);
  useSystemBack(controller);
  useQuickNoteHotkey(controller);
  const intents = useIntents(controller);
  useShortcuts(controller);
  useEditorKeepsFocus(focusMode);

  const split = showsListAndNote(layout, landscape, shortestSide);
  const notePath = route.name === 'note' ? route.id : split ? lastNote : null;
  const editorKey = useEditorKey(controller, notePath);
  const key = boundaryKey(route);
  const bounded = (content: ReactNode) => (
    <ScreenBoundary strings={strings} resetKey={key}>
      {content}
    </ScreenBoundary>
  );
  const notePane = bounded(<NotePaneContent key={editorKey} path={notePath} parts={parts} />);
  const listPane = bounded(<ListPaneContent route={route} split={split} parts={parts} />);
  const FeedbackBar = parts.feedbackPromptBar;
  const MemoryBanner = parts.memoryVaultBanner;

  // The note pane keeps its place in the tree whatever the layout and the focus mode, so that
  // switching focus mode leaves the editor (its text, cursor and keyboard focus) as it is.
  let frame: ReactNode;
  if (isFullScreen(route)) {
    frame = bounded(<FullScreenContent route={route} parts={parts} />);
  } else {
    const focused = focusMode && notePath !== null;
    const sideBySide = split && !focused;
    const width = (pane: 'library' | 'list') => (preview?.pane === pane ? preview.width : theme.panes[pane]);
    const resizer = (pane: 'library' | 'list', label: string) => (
      <PaneResizer
        width={width(pane)}
        min={paneBounds[pane].min}
        max={paneBounds[pane].max}
        label={label}
        onPreview={(next) => setPreview({ pane, width: next })}
        onCommit={(next) => {
          setPreview(null);
          theme.setPanes({ [pane]: next });
        }}
      />
    );
    const style = sideBySide ? ({ '--pa-pane-library': `${width('library')}px`, '--pa-pane-list': `${width('list')}px` } as CSSProperties) : undefined;
    const className = focused ? 'pa-frame pa-frame--focus' : sideBySide ? `pa-frame pa-frame--${layout}` : 'pa-frame';
    const showsNote = focused || split || route.name === 'note';
    frame = (
      <>
        {!focused && FeedbackBar && <FeedbackBar />}
        <div className={className} style={style}>
          {sideBySide && layout === 'triple' && (
            <div key="library" className="pa-pane pa-pane--library">
              {bounded(<LibraryContent parts={parts} />)}
              {resizer('library', strings.app.resizeLibrary)}
            </div>
          )}
          {sideBySide ? (
            <div key="list" className="pa-pane pa-pane--list">
              {listPane}
              {resizer('list', strings.app.resizeList)}
            </div>
          ) : (
            !showsNote && (
              <div key="list" className="pa-pane">
                {listPane}
              </div>
            )
          )}
          {showsNote && (
            <div key="note" className="pa-pane">
              {notePane}
            </div>
          )}
        </div>
      </>
    );
  }

  return (
    <div className="pa-app">
      <TitleBar />
      {MemoryBanner && <MemoryBanner />}
      {frame}
      <Overlays
        parts={parts}
        layout={layout}
        openedFile={intents.current}
        onPickFolder={intents.pick}
        onDismissFile={intents.dismiss}
      />
    </div>
  );
}
