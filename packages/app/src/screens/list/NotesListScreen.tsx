/** The notes of the chosen scope, folder or tag: header, search field, windowed rows and row actions. */
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent, type RefObject } from 'react';
import { Button, Fab, IconButton, PlusIcon, SearchIcon, joinClasses } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { useLayout } from '../../app/layout';
import type { NoteRecord } from '../../model';
import { isSystemFolder } from '../../notes';
import { EmptyScreenState, ErrorRow, ListSkeleton, LockedRowsPlaceholder, ScreenSection } from '../../shell/placeholders';
import { MenuIcon } from '../../shell/icons';
import { SyncIndicator } from '../../shell/SyncIndicator';
import { usePullGesture } from '../../shell/gestures';
import { AttachmentFolderList } from '../attachments/AttachmentFolderList';
import { folderHintOf } from './list-model';
import { NoteListRows, type RowSource } from './list-rows';
import { NoteRow } from './NoteRow';
import { NoteRowMenus, type ListDialog } from './NoteRowMenus';
import { useVirtualRows } from './useVirtualRows';

export const ROW_HEIGHT = 74;

interface RowActions {
  open: () => void;
  swipeRight: () => void;
  swipeLeft: () => void;
  longPress: () => void;
}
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

/** Up and Down move the focus to the row above or below; Enter on a row opens it, as a button does. */
function moveRowFocus(event: KeyboardEvent<HTMLElement>): void {
  if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
  const current = (event.target as HTMLElement).closest('.pa-row');
  if (current === null) return;
  const rows = [...event.currentTarget.querySelectorAll<HTMLElement>('.pa-row')];
  const next = rows[rows.indexOf(current as HTMLElement) + (event.key === 'ArrowDown' ? 1 : -1)];
  event.preventDefault();
  if (next === undefined) return;
  next.focus();
  next.scrollIntoView({ block: 'nearest' });
}

interface WindowedRowsProps {
  rows: RowSource;
  rowHeight: number;
  /** Another folder, tag or scope starts the list at its top. */
  listKey: string;
  scroller: RefObject<HTMLElement | null>;
  compactRows: boolean;
  selectedPath: string | null;
  draggable: boolean;
  folder: string | null;
  includeSubfolders: boolean;
  actionsOf: (note: NoteRecord) => RowActions;
}

/**
 * The rows of the window with their spacers. The window's scroll state lives here: a scroll step
 * draws these rows again, not the header, the search field and the menus of the screen around them.
 */
const WindowedRows = memo(function WindowedRows({
  rows,
  rowHeight,
  listKey,
  scroller,
  compactRows,
  selectedPath,
  draggable,
  folder,
  includeSubfolders,
  actionsOf,
}: WindowedRowsProps) {
  const { list } = useStrings();
  const view = useVirtualRows(rows.length, rowHeight, listKey, scroller);
  return (
    <>
      {view.before > 0 && <div aria-hidden="true" style={{ blockSize: view.before }} />}
      {rows.slice(view.start, view.end).map((row) =>
        row.kind === 'section' ? (
          <ScreenSection key={row.key}>{row.label}</ScreenSection>
        ) : (
          <div role="listitem" key={row.key}>
            <NoteRow
              note={row.note}
              compact={compactRows}
              selected={row.note.path === selectedPath}
              onOpen={actionsOf(row.note).open}
              onSwipeRight={actionsOf(row.note).swipeRight}
              onSwipeLeft={actionsOf(row.note).swipeLeft}
              rightLabel={row.note.pinned ? list.unpin : list.pin}
              leftLabel={row.note.archived ? list.unarchive : list.archive}
              onLongPress={actionsOf(row.note).longPress}
              draggable={draggable}
              folderHint={includeSubfolders ? folderHintOf(row.note.path, folder) : null}
            />
          </div>
        ),
      )}
      {view.after > 0 && <div aria-hidden="true" style={{ blockSize: view.after }} />}
    </>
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
  // The actions of a row, made once per record: rows whose note did not change are not drawn again.
  const rowActions = useMemo(() => new WeakMap<NoteRecord, RowActions>(), [controller]);
  const actionsOf = useCallback(
    (note: NoteRecord): RowActions => {
      let actions = rowActions.get(note);
    if (actions === undefined) {
      actions = {
        open: () => controller.openNote(note.path),
        swipeRight: () => quietly(controller.setPinned(note.path, !note.pinned)),
        swipeLeft: () => quietly(controller.archive(note.path, !note.archived)),
        longPress: () => setDialog({ kind: 'menu', note }),
      };
      rowActions.set(note, actions);
      }
      return actions;
    },
    [rowActions, controller],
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
      <div role="list" aria-label={list.listLabel} onKeyDown={moveRowFocus}>
        {screen === 'error' && state.syncError !== null && (
          <ErrorRow message={state.syncError} onRetry={() => quietly(controller.syncNow({ byHand: true }))} />
        )}
        <WindowedRows
          rows={rows}
          rowHeight={rowHeight}
          listKey={`${scope}\n${folder ?? ''}\n${tag ?? ''}`}
          scroller={scroller}
          compactRows={compactRows}
          selectedPath={selectedPath}
          draggable={!narrow}
          folder={folder}
          includeSubfolders={includeSubfolders}
          actionsOf={actionsOf}
        />
      </div>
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
