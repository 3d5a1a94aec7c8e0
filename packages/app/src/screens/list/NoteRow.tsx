/** One note in the notes list and the archive: title, marks, snippet and meta, swipes and a long press. */
import { memo, type DragEvent, type PointerEvent } from 'react';
import { FolderIcon, LockIcon, PaperclipIcon, PinIcon, joinClasses, type HapticKind } from '@pernoka/ui';
import { useAppSelector, useStrings } from '../../app/hooks';
import { relativeTime } from '../../format';
import type { NoteRecord } from '../../model';
import { useLongPress, useSwipe } from '../../shell/gestures';

/** The drag type that carries a note's vault path to the library. */
export const NOTE_DRAG_TYPE = 'application/x-pernoka-note';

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
  const { offset, reveal, releasing, handlers } = swipe;
  const title = note.title || strings.app.untitled;

  const pointer = {
    onPointerDown(event: PointerEvent<HTMLElement>) {
      handlers.onPointerDown?.(event);
      press.onPointerDown();
    },
    onPointerMove(event: PointerEvent<HTMLElement>) {
      handlers.onPointerMove?.(event);
    },
    onPointerUp(event: PointerEvent<HTMLElement>) {
      handlers.onPointerUp?.(event);
      press.onPointerUp();
    },
    onPointerCancel(event: PointerEvent<HTMLElement>) {
      handlers.onPointerCancel?.(event);
      press.onPointerUp();
    },
    onPointerLeave: press.onPointerLeave,
    onContextMenu: press.onContextMenu,
  };

  const onDragStart = (event: DragEvent<HTMLButtonElement>) => {
    event.dataTransfer.setData(NOTE_DRAG_TYPE, note.path);
    event.dataTransfer.effectAllowed = 'move';
  };

  return (
    <div className="pa-row-shell">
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
        {...(draggable ? { onDragStart } : {})}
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
            {updated} · {strings.list.words(note.wordCount)}
          </span>
        </span>
      </button>
    </div>
  );
});
