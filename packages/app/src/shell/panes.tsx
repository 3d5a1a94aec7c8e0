/**
 * The contents of the shell's routes and panes: the registered screen of each, or the shell's own
 * placeholder while no screen fills the slot (a loading skeleton while booting, then the screen's
 * title), never a screen of its own invention.
 */
import type { ReactNode } from 'react';
import { Button, IconButton, PencilIcon } from '@pernoka/ui';
import { useApp, useAppSelector, useStrings } from '../app/hooks';
import { useLayout } from '../app/layout';
import type { UiStrings } from '../i18n';
import type { AppState, Route } from '../state';
import { MenuIcon } from './icons';
import type { ShellParts } from './parts';
import { EditorSkeleton, EmptyScreenState, LinesSkeleton, ListSkeleton } from './placeholders';
import { ScreenHeader, useEscapeBack } from './ScreenHeader';
import { SyncIndicator } from './SyncIndicator';

const bootingOf = (state: AppState) => state.booting;

/** Routes that fill the frame below the title bar. */
export const FULL_SCREEN_ROUTES = ['onboarding', 'signin', 'import', 'settings', 'versions', 'help', 'feedback', 'search'] as const;

export function isFullScreen(route: Route): boolean {
  return (FULL_SCREEN_ROUTES as readonly string[]).includes(route.name);
}

/** The title of each route that has a title of its own; the others are the notes list's. */
const TITLES: { readonly [Name in Route['name']]?: (strings: UiStrings) => string } = {
  settings: (strings) => strings.settings.title,
  signin: (strings) => strings.signIn.title,
  import: (strings) => strings.importer.title,
  versions: (strings) => strings.versions.title,
  help: (strings) => strings.help.title,
  feedback: (strings) => strings.feedback.title,
  search: (strings) => strings.search.title,
  archive: (strings) => strings.archive.title,
  trash: (strings) => strings.trash.title,
  onboarding: (strings) => strings.app.wordmark,
};

function titleOf(route: Route, strings: UiStrings): string {
  return TITLES[route.name]?.(strings) ?? strings.list.title;
}

/**
 * A full-screen route whose screen has not been registered: its header with the title and the way
 * back (the back button, and Escape), on an empty page.
 */
function UnfilledPage({ title }: { title: string }) {
  useEscapeBack();
  return (
    <>
      <ScreenHeader title={title} />
      <div className="pa-screen" />
    </>
  );
}

/** A pane whose screen has not been registered: its header with the title, and nothing below. */
function UnfilledPane({ title }: { title: string }) {
  const controller = useApp();
  const strings = useStrings();
  const layout = useLayout();
  return (
    <div className="pa-header">
      {layout !== 'triple' && (
        <IconButton tone="ghost" icon={<MenuIcon />} label={strings.list.openLibrary} onClick={() => controller.toggleLibrary(true)} />
      )}
      <h1 className="pa-h2 pa-header__title pa-header__title--column">{title}</h1>
    </div>
  );
}

export function FullScreenContent({ route, parts }: { route: Route; parts: ShellParts }) {
  const strings = useStrings();
  let screen: ReactNode = null;
  switch (route.name) {
    case 'onboarding':
      if (parts.onboarding) screen = <parts.onboarding step={route.step} />;
      break;
    case 'signin':
      if (parts.signin) screen = <parts.signin />;
      break;
    case 'import':
      if (parts.import) screen = <parts.import />;
      break;
    case 'settings':
      if (parts.settings) screen = <parts.settings section={route.section} />;
      break;
    case 'versions':
      if (parts.versions) screen = <parts.versions noteId={route.noteId} />;
      break;
    case 'help':
      if (parts.help) screen = <parts.help />;
      break;
    case 'feedback':
      if (parts.feedback) screen = <parts.feedback entry={route.entry} {...(route.context ? { context: route.context } : {})} />;
      break;
    case 'search':
      if (parts.search) screen = <parts.search />;
      break;
    default:
      break;
  }
  return screen ?? <UnfilledPage title={titleOf(route, strings)} />;
}

export function ListPaneContent({ route, split, parts }: { route: Route; split: boolean; parts: ShellParts }) {
  const booting = useAppSelector(bootingOf);
  const strings = useStrings();
  const Screen = route.name === 'archive' ? parts.archive : route.name === 'trash' ? parts.trash : undefined;
  if (route.name === 'archive' || route.name === 'trash') {
    if (Screen) return <Screen />;
  } else if (parts.notesList) {
    return <parts.notesList embedded={split} compactRows={split} />;
  }
  return (
    <>
      <UnfilledPane title={titleOf(route, strings)} />
      {booting && <ListSkeleton rows={route.name === 'archive' ? 5 : route.name === 'trash' ? 4 : 7} />}
    </>
  );
}

/** The note pane's frame: the editor's surface, drawn empty or holding what stands in for a note. */
function EditorFrame({ empty = false, children }: { empty?: boolean; children: ReactNode }) {
  return (
    <div className="pa-editor">
      <div className={empty ? 'pa-editor__surface pa-editor__surface--empty' : 'pa-editor__surface'}>{children}</div>
    </div>
  );
}

export function EmptyNotePane() {
  const controller = useApp();
  const strings = useStrings();
  return (
    <EditorFrame empty>
      <EmptyScreenState
        title={strings.notePane.title}
        description={strings.notePane.subtitle}
        icon={<PencilIcon size={24} />}
        action={
          <Button variant="primary" onClick={() => void controller.createNote().catch(() => undefined)}>
            {strings.list.newNote}
          </Button>
        }
      />
    </EditorFrame>
  );
}

export function NotePaneContent({ path, parts }: { path: string | null; parts: ShellParts }) {
  const booting = useAppSelector(bootingOf);
  const Editor = parts.noteEditor;
  // The title is looked up only where no editor shows the note.
  const title = useAppSelector((state) =>
    path === null || Editor ? undefined : state.notes.find((candidate) => candidate.path === path)?.title,
  );
  const strings = useStrings();
  if (path === null) return <EmptyNotePane />;
  if (Editor) return <Editor path={path} />;
  if (booting) {
    return (
      <EditorFrame>
        <EditorSkeleton />
      </EditorFrame>
    );
  }
  return (
    <EditorFrame>
      <div className="pa-editor__column">
        <h1 className="pa-h1">{title || strings.app.untitled}</h1>
      </div>
    </EditorFrame>
  );
}

export function LibraryContent({ parts }: { parts: ShellParts }) {
  const booting = useAppSelector(bootingOf);
  const strings = useStrings();
  if (parts.librarySidebar) return <parts.librarySidebar />;
  return (
    <nav className="pa-library" aria-label={strings.library.label}>
      <div className="pa-library__head">
        <span className="pa-brand">
          <span className="pa-wordmark">{strings.app.wordmark}</span>
        </span>
        <SyncIndicator />
      </div>
      {booting && <LinesSkeleton />}
    </nav>
  );
}
