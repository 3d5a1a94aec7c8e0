/**
 * The library: scopes, the folder and tag trees, and the footer's entries; folders are created,
 * renamed, moved and deleted here, tags renamed, and notes, folders and .md files dropped onto folders.
 */
import { useCallback, useMemo, useRef, useState, type DragEvent, type MouseEvent } from 'react';
import { FolderIcon, HashIcon, PinIcon, ServiceMark, TrashIcon, TreeView, joinClasses, type TreeNode } from '@pernoka/ui';
import { useApp, useAppFields, useAppSelector, useStrings } from '../../app/hooks';
import { useLayout } from '../../app/layout';
import { isImportableNote } from '../../import/bundle';
import type { FolderNode } from '../../notes';
import { ArchiveIcon, FeedbackIcon, HelpIcon, SettingsIcon } from '../../shell/icons';
import { LinesSkeleton, ScreenSection } from '../../shell/placeholders';
import { SyncIndicator } from '../../shell/SyncIndicator';
import { useLongPress } from '../../shell/gestures';
import { LibraryDialogs, type LibraryDialog } from './LibraryDialogs';
import { FOLDER_DRAG, NOTE_DRAG, ScopeCounts, dropKindOf, canDropFolder, isTopSystemFolder, shownFolders, tagTree, type TagTreeItem } from './library-model';

const quietly = (work: Promise<unknown>) => void work.catch(() => undefined);

function folderNode(folder: FolderNode): TreeNode {
  return {
    id: folder.path,
    label: folder.name,
    icon: <FolderIcon size={15} />,
    ...(folder.count > 0 ? { count: folder.count } : {}),
    ...(folder.system ? { muted: true } : {}),
    ...(folder.children.length > 0 ? { children: folder.children.map(folderNode) } : {}),
  };
}

function tagNode(item: TagTreeItem): TreeNode {
  return {
    id: item.id,
    label: `#${item.segment}`,
    icon: <HashIcon size={15} />,
    ...(item.count > 0 ? { count: item.count } : {}),
    ...(item.children.length > 0 ? { children: item.children.map(tagNode) } : {}),
  };
}

export function LibrarySidebar() {
  const controller = useApp();
  // The sidebar shows the trees, the scope counts and what is chosen: a save that leaves the folders
  // and tags as they were changes none of them but the counts, which are read as numbers.
  const state = useAppFields('folders', 'tags', 'route', 'scope', 'folder', 'tag', 'expandedFolders', 'trash');
  const strings = useStrings();
  const layout = useLayout();
  const { library } = strings;
  const [dialog, setDialog] = useState<LibraryDialog>(null);
  const [dropTarget, setDropTarget] = useState<string | null>(null);
  const [dragged, setDragged] = useState<string | null>(null);
  const pressedFolder = useRef<string | null>(null);
  const pressedTag = useRef<string | null>(null);
  const canDrag = layout !== 'mobile' && layout !== 'compact';
  const systemShown = useAppSelector(() => controller.attachmentFoldersShownValue());
  const { folders, tags } = state;

  const folderNodes = useMemo(() => shownFolders(folders, systemShown).map(folderNode), [folders, systemShown]);
  const tagNodes = useMemo(() => tagTree(tags).map(tagNode), [tags]);
  // After a save only the records that came and went are counted again.
  const scopeCounts = useRef<ScopeCounts | null>(null);
  scopeCounts.current ??= new ScopeCounts();
  const counts = scopeCounts.current;
  const unarchivedCount = useAppSelector((current) => counts.of(current.notes).unarchivedCount);
  const pinnedCount = useAppSelector((current) => counts.of(current.notes).pinnedCount);

  const folderPress = useLongPress(() => {
    const path = pressedFolder.current;
    if (path !== null) setDialog({ kind: 'folderMenu', path });
  });
  const tagPress = useLongPress(() => {
    const tag = pressedTag.current;
    if (tag !== null) setDialog({ kind: 'tagMenu', tag });
  });

  const dropHandlers = useCallback(
    (target: string) => ({
      onDragOver(event: DragEvent<HTMLElement>) {
        const kind = dropKindOf([...event.dataTransfer.types], dragged, target);
        if (kind === null) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = kind === 'files' ? 'copy' : 'move';
        if (dropTarget !== target) setDropTarget(target);
      },
      onDragLeave() {
        setDropTarget((current) => (current === target ? null : current));
      },
      onDrop(event: DragEvent<HTMLElement>) {
        setDropTarget(null);
        setDragged(null);
        const notePath = event.dataTransfer.getData(NOTE_DRAG);
        if (notePath !== '') {
          event.preventDefault();
          quietly(controller.move(notePath, target));
          return;
        }
        const folderPath = event.dataTransfer.getData(FOLDER_DRAG);
        if (folderPath !== '') {
          if (!canDropFolder(folderPath, target)) return;
          event.preventDefault();
          quietly(controller.moveFolder(folderPath, target));
          return;
        }
        const files = [...event.dataTransfer.files];
        if (files.length === 0) return;
        event.preventDefault();
        const kept = files.filter((file) => isImportableNote(file.name));
        if (kept.length === 0) {
          controller.toast({ message: library.droppedNotNotes });
          return;
        }
        void (async () => {
          const imported = await controller.importDroppedNotes(kept, target).catch(() => []);
          controller.openFolder(target);
          if (imported[0] !== undefined) controller.openNote(imported[0]);
        })();
      },
      ...(dropTarget === target ? { 'data-drop-target': 'true' } : {}),
    }),
    [controller, dragged, dropTarget, library],
  );

  const folderProps = useCallback(
    (path: string) => {
      const press = {
        onPointerDown() {
          pressedFolder.current = path;
          folderPress.onPointerDown();
        },
        onPointerUp: folderPress.onPointerUp,
        onPointerLeave: folderPress.onPointerLeave,
        onContextMenu(event: MouseEvent) {
          pressedFolder.current = path;
          folderPress.onContextMenu(event);
        },
      };
      if (isTopSystemFolder(folders, path)) return {};
      return {
        ...press,
        ...dropHandlers(path),
        ...(canDrag
          ? {
              draggable: true,
              onDragStart(event: DragEvent<HTMLElement>) {
                event.dataTransfer.setData(FOLDER_DRAG, path);
                event.dataTransfer.effectAllowed = 'move';
                setDragged(path);
              },
              onDragEnd() {
                setDragged(null);
                setDropTarget(null);
              },
            }
          : {}),
      };
    },
    [folders, folderPress, dropHandlers, canDrag],
  );

  const tagProps = useCallback(
    (tag: string) => ({
      onPointerDown() {
        pressedTag.current = tag;
        tagPress.onPointerDown();
      },
      onPointerUp: tagPress.onPointerUp,
      onPointerLeave: tagPress.onPointerLeave,
      onContextMenu(event: MouseEvent) {
        pressedTag.current = tag;
        tagPress.onContextMenu(event);
      },
    }),
    [tagPress],
  );

  // One item is marked: the archive or the trash while its screen is shown, else the scope of the list.
  const route = state.route.name;
  const inFooter = route === 'archive' || route === 'trash';
  const allActive = !inFooter && state.scope === 'all' && state.folder === null && state.tag === null;
  const pinnedActive = !inFooter && state.scope === 'pinned';
  const current = (active: boolean) => (active ? { 'aria-current': 'page' as const } : {});
  // Nothing to show is no folders and no tags: a forced empty state then draws as such too.
  const libraryState = useAppSelector((current) =>
    controller.screenState('library', current.folders.length === 0 && current.tags.length === 0),
  );
  const newFolderButton = (
    <div className="pa-nav">
      <button type="button" className="pa-nav__item pa-nav__item--action" onClick={() => setDialog({ kind: 'create', parent: '' })}>
        <span aria-hidden="true">+</span>
        {library.newFolder}
      </button>
    </div>
  );

  let body;
  if (libraryState === 'loading') {
    body = <LinesSkeleton />;
  } else if (libraryState === 'empty') {
    body = (
      <>
        <div className="pa-nav">
          <p className="pa-nav__hint pa-nav__item">{library.emptyFolders}</p>
        </div>
        {newFolderButton}
      </>
    );
  } else {
    body = (
      <>
        {folderNodes.length > 0 && (
          <>
            <ScreenSection>{library.folders}</ScreenSection>
            <div className="pa-nav">
              <TreeView
                nodes={folderNodes}
                label={library.folders}
                {...(state.folder !== null && !inFooter ? { selectedId: state.folder } : {})}
                expandedIds={state.expandedFolders}
                onToggle={(path, expanded) => controller.toggleFolderExpanded(path, expanded)}
                onSelect={(path) => controller.openFolder(path)}
                nodeProps={folderProps}
              />
            </div>
            {newFolderButton}
          </>
        )}
        {tagNodes.length > 0 && (
          <>
            <ScreenSection>{library.tags}</ScreenSection>
            <div className="pa-nav">
              <TreeView
                nodes={tagNodes}
                label={library.tags}
                {...(state.tag !== null && !inFooter ? { selectedId: state.tag } : {})}
                onSelect={(tag) => controller.openTag(tag)}
                nodeProps={tagProps}
              />
            </div>
          </>
        )}
      </>
    );
  }

  return (
    <nav className="pa-library" aria-label={library.label}>
      <div className="pa-library__head">
        <span className="pa-brand">
          <ServiceMark size={22} />
          <span className="pa-wordmark">{strings.app.wordmark}</span>
        </span>
        <SyncIndicator />
      </div>
      <div className="pa-nav">
        <button
          type="button"
          className={joinClasses('pa-nav__item', allActive && 'pa-nav__item--active')}
          {...current(allActive)}
          onClick={() => {
            controller.setScope('all');
            controller.navigate({ name: 'list' });
          }}
          {...dropHandlers('')}
        >
          {library.all}
          {unarchivedCount > 0 && <span className="pa-nav__count">{unarchivedCount}</span>}
        </button>
        <button
          type="button"
          className={joinClasses('pa-nav__item', pinnedActive && 'pa-nav__item--active')}
          {...current(pinnedActive)}
          onClick={() => {
            controller.setScope('pinned');
            controller.navigate({ name: 'list' });
          }}
        >
          <PinIcon size={15} />
          {library.pinned}
          {pinnedCount > 0 && <span className="pa-nav__count">{pinnedCount}</span>}
        </button>
      </div>
      {body}
      <div className="pa-library__footer">
        <div className="pa-nav">
          <button
            type="button"
            className={joinClasses('pa-nav__item', route === 'archive' && 'pa-nav__item--active')}
            {...current(route === 'archive')}
            onClick={() => controller.navigate({ name: 'archive' })}
          >
            <ArchiveIcon size={15} />
            {library.archive}
          </button>
          <button
            type="button"
            className={joinClasses('pa-nav__item', route === 'trash' && 'pa-nav__item--active')}
            {...current(route === 'trash')}
            onClick={() => controller.navigate({ name: 'trash' })}
          >
            <TrashIcon size={15} />
            {library.trash}
            {state.trash.length > 0 && <span className="pa-nav__count">{state.trash.length}</span>}
          </button>
          <button type="button" className="pa-nav__item" onClick={() => controller.openSettings()}>
            <SettingsIcon size={15} />
            {strings.settings.title}
          </button>
          <button type="button" className="pa-nav__item" onClick={() => controller.navigate({ name: 'help' })}>
            <HelpIcon size={15} />
            {strings.help.open}
          </button>
          <button type="button" className="pa-nav__item" onClick={() => controller.openFeedback('menu')}>
            <FeedbackIcon size={15} />
            {strings.feedback.open}
          </button>
        </div>
      </div>
      <LibraryDialogs dialog={dialog} onDialog={setDialog} />
    </nav>
  );
}
