/** One note in the notes list and the archive: title, marks, snippet and meta, swipes and a long press. */
import { memo, type DragEvent, type MouseEvent, type PointerEvent } from 'react';
import { FolderIcon, LockIcon, PaperclipIcon, PinIcon, joinClasses, type HapticKind } from '@pernoka/ui';
import { useAppSelector, useStrings } from '../../app/hooks';
import { relativeTime } from '../../format';
import type { UiStrings } from '../../i18n';
import type { NoteRecord } from '../../model';
import { useLongPress, useSwipe } from '../../shell/gestures';

/** The drag type that carries a note's vault path to the library. */
export const NOTE_DRAG_TYPE = 'application/x-pernoka-note';

/** Hands a note's path to a drag of its row. */
export function startNoteDrag(event: DragEvent<HTMLElement>, path: string): void {
  event.dataTransfer.setData(NOTE_DRAG_TYPE, path);
  event.dataTransfer.effectAllowed = 'move';
}

export interface NoteRowProps {
  note: NoteRecord;
  selected?: boolean;
  compact?: boolean;
  onOpen: () => void;
  onSwipeRight?: () => void;
  onSwipeLeft?: () => void;
  onLongPress: () => void;
  haptic?: (kind: HapticKind) => void;
  rightLabel?: string;
  leftLabel?: string;
  draggable?: boolean;
  folderHint?: string | null;
}

/** The pointer handlers a row passes to the swipe and the long press. */
export interface RowPointerHandlers {
  onPointerDown?: (event: PointerEvent<HTMLElement>) => void;
  onPointerMove?: (event: PointerEvent<HTMLElement>) => void;
  onPointerUp?: (event: PointerEvent<HTMLElement>) => void;
  onPointerCancel?: (event: PointerEvent<HTMLElement>) => void;
  onPointerLeave?: (event: PointerEvent<HTMLElement>) => void;
  onContextMenu?: (event: MouseEvent<HTMLElement>) => void;
}

export interface NoteRowViewProps {
  note: NoteRecord;
  strings: UiStrings;
  /** The relative time of the note's last change. */
  updated: string;
  selected: boolean;
  compact: boolean;
  onOpen: () => void;
  /** The swipe's displacement in px (0 at rest), how far its underlay shows, and whether it settles. */
  offset?: number;
  reveal?: number;
  releasing?: boolean;
  rightLabel?: string | undefined;
  leftLabel?: string | undefined;
  draggable: boolean;
  onDragStart?: ((event: DragEvent<HTMLButtonElement>) => void) | undefined;
  folderHint?: string | null | undefined;
  /** Left out where the list around the rows hears the pointer for all of them. */
  pointer?: RowPointerHandlers | undefined;
  /** The row is an item of a list element of its own (one element less than a wrapper). */
  listItem?: boolean;
}

/**
 * The row as it is drawn, from its props alone: no state and no subscription of its own, so a row
 * that scrolls into a long list costs its elements and nothing more.
 */
export const NoteRowView = memo(function NoteRowView({
  note,
  strings,
  updated,
  selected,
  compact,
  onOpen,
  offset = 0,
  reveal = 0,
  releasing = false,
  rightLabel,
  leftLabel,
  draggable,
  onDragStart,
  folderHint,
  pointer,
  listItem = false,
}: NoteRowViewProps) {
  const title = note.title || strings.app.untitled;
  return (
    <div
      className={listItem ? 'pa-row-shell pa-notes__item' : 'pa-row-shell'}
      data-path={note.path}
      {...(listItem ? { role: 'listitem' } : {})}
    >
      {offset !== 0 && (
        <div
          className={joinClasses('pa-row__underlay', offset > 0 ? 'pa-row__underlay--start' : 'pa-row__underlay--end')}
          aria-hidden="true"
          style={{ opacity: reveal }}
        >
          {offset > 0 && <PinIcon size={17} />}
          <span>{offset > 0 ? rightLabel : leftLabel}</span>
        </div>
      )}
      <button
        type="button"
        className={joinClasses(
          'pa-row',
          compact && 'pa-row--compact',
          selected && 'pa-row--selected',
          offset === 0 && releasing && 'pa-row--releasing',
        )}
        aria-current={selected ? 'true' : undefined}
        style={offset !== 0 ? { transform: `translateX(${offset}px)` } : undefined}
        onClick={onOpen}
        draggable={draggable}
        {...(draggable && onDragStart ? { onDragStart } : {})}
        {...pointer}
      >
        <span className="pa-row__body">
          <span className="pa-row__head">
            <span className={joinClasses('pa-row__title', note.untitled === true && 'pa-row__title--untitled')}>{title}</span>
            {(note.pinned || note.hasFile || note.hasImage || note.encrypted) && (
              <span className="pa-row__marks">
                {note.pinned && <PinIcon size={13} aria-label={strings.list.markPinned} aria-hidden={false} role="img" />}
                {(note.hasFile || note.hasImage) && (
                  <PaperclipIcon size={13} aria-label={strings.list.markAttachment} aria-hidden={false} role="img" />
                )}
                {note.encrypted && <LockIcon size={13} aria-label={strings.list.markEncrypted} aria-hidden={false} role="img" />}
              </span>
            )}
          </span>
          {note.encrypted ? (
            <span className="pa-row__snippet pa-row__snippet--muted">{strings.list.encrypted}</span>
          ) : (
            note.snippet !== '' && <span className="pa-row__snippet">{note.snippet}</span>
          )}
          <span className="pa-row__meta">
            {folderHint ? (
              <>
                <span className="pa-row__folder">
                  <FolderIcon size={11} />
                  <span className="pa-row__folder-name">{folderHint}</span>
                </span>
                {' · '}
              </>
            ) : null}
            {`${updated} · ${strings.list.words(note.wordCount)}`}
          </span>
        </span>
      </button>
    </div>
  );
});

/** A row with gestures of its own, for short lists that hand every row its own handlers. */
export const NoteRow = memo(function NoteRow({
  note,
  selected = false,
  compact = false,
  onOpen,
  onSwipeRight,
  onSwipeLeft,
  onLongPress,
  haptic,
  rightLabel,
  leftLabel,
  draggable = false,
  folderHint,
}: NoteRowProps) {
  const strings = useStrings();
  // The relative time is read again at every change of the state, as the rest of the screen is drawn;
  // the row itself is drawn again only when that text (or one of its props) changed.
  const updated = useAppSelector(() => relativeTime(note.updatedAt, strings));
  const swipe = useSwipe({
    ...(onSwipeRight ? { onRight: onSwipeRight } : {}),
    ...(onSwipeLeft ? { onLeft: onSwipeLeft } : {}),
    ...(haptic ? { haptic } : {}),
  });
  const press = useLongPress(onLongPress, haptic);
  const { handlers } = swipe;

  const pointer: RowPointerHandlers = {
    onPointerDown(event) {
      handlers.onPointerDown?.(event);
      press.onPointerDown();
    },
    onPointerMove(event) {
      handlers.onPointerMove?.(event);
    },
    onPointerUp(event) {
      handlers.onPointerUp?.(event);
      press.onPointerUp();
    },
    onPointerCancel(event) {
      handlers.onPointerCancel?.(event);
      press.onPointerUp();
    },
    onPointerLeave: press.onPointerLeave,
    onContextMenu: press.onContextMenu,
  };

  return (
    <NoteRowView
      note={note}
      strings={strings}
      updated={updated}
      selected={selected}
      compact={compact}
      onOpen={onOpen}
      offset={swipe.offset}
      reveal={swipe.reveal}
      releasing={swipe.releasing}
      rightLabel={rightLabel}
      leftLabel={leftLabel}
      draggable={draggable}
      onDragStart={(event) => startNoteDrag(event, note.path)}
      folderHint={folderHint}
      pointer={pointer}
    />
  );
});
