/** The notes of the chosen scope, folder or tag: header, search field, windowed rows and row actions. */
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Button, Fab, IconButton, PlusIcon, SearchIcon, joinClasses } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { useLayout } from '../../app/layout';
import type { NoteRecord } from '../../model';
import { isSystemFolder } from '../../notes';
import { EmptyScreenState, ErrorRow, ListSkeleton, LockedRowsPlaceholder } from '../../shell/placeholders';
import { MenuIcon } from '../../shell/icons';
import { SyncIndicator } from '../../shell/SyncIndicator';
import { usePullGesture } from '../../shell/gestures';
import { AttachmentFolderList } from '../attachments/AttachmentFolderList';
import { NoteListRows } from './list-rows';
import { NoteRowMenus, type ListDialog } from './NoteRowMenus';
import type { RowGestureActions } from './useRowGestures';
import { WindowedRows } from './WindowedRows';
import './notes-list.css';

export const ROW_HEIGHT = 74;

export const ROW_HEIGHT_COMPACT = 58;

const quietly = (work: Promise<unknown>) => void work.catch(() => undefined);

/**
 * The search field above the list, drawn again only when the texts change: a save redraws the list,
 * and the field (whose every update the browser handles as a change of the input) stays as it is.
 * The list it stands over is never filtered, so it starts empty each time the list is shown, whatever
 * the last search left in the query; typing hands the text to the search screen. Focusing it (Tab on
 * the way to the rows) goes nowhere.
 */
const ListSearchField = memo(function ListSearchField({
  placeholder,
  label,
  hotkey,
}: {
  placeholder: string;
  label: string;
  hotkey: string;
}) {
  const controller = useApp();
  const [text, setText] = useState('');
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    setText('');
    controller.setQuery('');
    controller.navigate({ name: 'list' });
    event.currentTarget.blur();
  };
  return (
    <label className="pa-listsearch">
      <SearchIcon size={15} />
      <input
        type="search"
        className="pa-listsearch__input"
        value={text}
        placeholder={placeholder}
        aria-label={label}
        onChange={(event) => {
          setText(event.target.value);
          controller.setQuery(event.target.value);
          if (event.target.value.trim() !== '') controller.navigate({ name: 'search' });
        }}
        onKeyDown={onKeyDown}
      />
      <kbd className="pa-listsearch__key">{hotkey}</kbd>
    </label>
  );
});

export interface NotesListScreenProps {
  embedded?: boolean;
  compactRows?: boolean;
}

export function NotesListScreen({ embedded = false, compactRows = false }: NotesListScreenProps) {
  const controller = useApp();
  const state = useAppState();
  const strings = useStrings();
  const layout = useLayout();
  const [dialog, setDialog] = useState<ListDialog>(null);
  const { list } = strings;
  const narrow = layout === 'mobile' || layout === 'compact';
  // The bottom bar carries search and the new note on a narrow window that shows the list alone; beside
  // a note (a narrow window turned wide) the header and the search field carry them, as on wide windows.
  const bottomBar = narrow && !embedded;
  const { folder, tag, scope, notes, sortByFolder, folderFiles, booting } = state;
  const includeSubfolders = controller.subfolderNotesValue();
  const mode = controller.sortModeFor(folder);
  const attachmentFolder = folder !== null && isSystemFolder(folder);

  // After a save only the notes that changed are placed again; the rest keep their place.
  const listRows = useRef<NoteListRows | null>(null);
  listRows.current ??= new NoteListRows();
  const derived = listRows.current;
  const { rows, count } = useMemo(
    () => derived.rows(notes, { scope, folder, tag, includeSubfolders }, mode, strings),
    [derived, notes, scope, folder, tag, includeSubfolders, mode, strings, sortByFolder],
  );
  // Opening a row's note, made once per record: rows whose note did not change are not drawn again.
  const opens = useMemo(() => new WeakMap<NoteRecord, () => void>(), [controller]);
  const openOf = useCallback(
    (note: NoteRecord) => {
      let open = opens.get(note);
      if (open === undefined) {
        open = () => controller.openNote(note.path);
        opens.set(note, open);
      }
      return open;
    },
    [opens, controller],
  );
  const rowActions = useMemo<RowGestureActions>(
    () => ({
      swipeRight: (note) => quietly(controller.setPinned(note.path, !note.pinned)),
      swipeLeft: (note) => quietly(controller.archive(note.path, !note.archived)),
      longPress: (note) => setDialog({ kind: 'menu', note }),
    }),
    [controller],
  );
  const rowHeight = compactRows ? ROW_HEIGHT_COMPACT : ROW_HEIGHT;
  const scroller = useRef<HTMLDivElement | null>(null);
  const screen = controller.screenState(folder !== null || tag !== null ? 'folder' : 'list', count === 0);
  const pull = usePullGesture({
    disabled: state.sync.state === 'syncing',
    onPullToRefresh: () => quietly(controller.syncNow({ byHand: true })),
    onPullToSearch: () => controller.navigate({ name: 'search' }),
  });

  // A folder without notes of its own may still hold files (a folder of pictures kept beside the notes):
  // they are listed instead of calling the folder empty.
  const noNotesIn = folder !== null && folder !== '' && !attachmentFolder && !booting && count === 0 ? folder : null;
  useEffect(() => {
    if (noNotesIn !== null) quietly(controller.loadFolderFiles(noNotesIn));
  }, [controller, noNotesIn]);
  const showsFiles = attachmentFolder || (noNotesIn !== null && folderFiles.length > 0);

  const title =
    tag !== null ? `#${tag}` : folder ? folder.slice(folder.lastIndexOf('/') + 1) : scope === 'pinned' ? strings.library.pinned : list.title;
  const selectedPath = state.route.name === 'note' ? state.route.id : null;
  const newNote = () => quietly(controller.createNote(folder ?? undefined));

  let content;
  if (showsFiles && screen !== 'loading') {
    content = <AttachmentFolderList />;
  } else if (screen === 'loading') {
    content = <ListSkeleton rows={7} />;
  } else if (screen === 'locked') {
    content = <LockedRowsPlaceholder rows={5} />;
  } else if (screen === 'empty') {
    content = (
      <EmptyScreenState
        title={folder !== null || tag !== null ? list.emptyFolderTitle : strings.empty.list}
        {...(folder !== null || tag !== null ? {} : { description: list.emptyText })}
        action={
          <Button variant="primary" onClick={newNote}>
            {list.newNote}
          </Button>
        }
      />
    );
  } else {
    content = (
      <WindowedRows
        rows={rows}
        rowHeight={rowHeight}
        listKey={`${scope}\n${folder ?? ''}\n${tag ?? ''}`}
        label={list.listLabel}
        scroller={scroller}
        compactRows={compactRows}
        selectedPath={selectedPath}
        draggable={!narrow}
        folder={folder}
        includeSubfolders={includeSubfolders}
        openOf={openOf}
        actions={rowActions}
        clock={Date.now()}
        lead={
          // A forced error has no text of its own: the sync's failure stands in for it.
          screen === 'error' ? (
            <ErrorRow message={state.syncError ?? strings.syncState.error} onRetry={() => quietly(controller.syncNow({ byHand: true }))} />
          ) : null
        }
      />
    );
  }

  return (
    <div className="pa-bottom__host">
      <div className="pa-header">
        {layout !== 'triple' && (
          <IconButton tone="ghost" icon={<MenuIcon size={22} />} label={list.openLibrary} onClick={() => controller.toggleLibrary(true)} />
        )}
        <h1 className={joinClasses('pa-h1 pa-h1--mobile pa-header__title', embedded && 'pa-header__title--column')}>{title}</h1>
        {screen === 'offline' && <span className="pa-chip">{strings.errors.offline}</span>}
        <div className="pa-header__actions">
          <SyncIndicator />
          {!bottomBar && !attachmentFolder && (
            <IconButton tone="ghost" icon={<PlusIcon size={18} />} label={list.newNote} onClick={newNote} />
          )}
          <IconButton
            tone="ghost"
            icon={<span aria-hidden="true">⋯</span>}
            label={list.sortMenu}
            onClick={() => setDialog({ kind: 'sort' })}
          />
        </div>
      </div>
      {!bottomBar && (
        <ListSearchField placeholder={list.searchPlaceholder} label={strings.search.title} hotkey={list.searchHotkey} />
      )}
      <div
        ref={scroller}
        className={joinClasses('pa-scroll', bottomBar && 'pa-scroll--bottom-bar')}
        {...pull.handlers}
      >
        {pull.progress > 0 && (
          <div className="pa-pull" style={{ blockSize: 32 * pull.progress, opacity: pull.progress }}>
            {strings.search.title}
          </div>
        )}
        {content}
      </div>
      {bottomBar && (
        <>
          <div className="pa-bottom__fade" aria-hidden="true" />
          <div className="pa-bottom">
            <button type="button" className="pa-bottom__search" onClick={() => controller.navigate({ name: 'search' })}>
              <SearchIcon size={15} />
              {list.searchPlaceholder}
            </button>
            {!attachmentFolder && <Fab icon={<PlusIcon size={22} />} label={list.newNote} onClick={newNote} />}
          </div>
        </>
      )}
      <NoteRowMenus dialog={dialog} onDialog={setDialog} folder={folder} />
    </div>
  );
}
