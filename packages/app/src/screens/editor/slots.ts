/**
 * The parts of the note editor screen that other features provide: each registers its component here
 * once it exists, and the screen leaves that place empty until then.
 */
import type { ComponentType } from 'react';
import type { NoteRecord } from '../../model';

export type AttachmentKind = 'image' | 'file' | 'audio';

export interface LockedNoteViewProps {
  path: string;
  title: string;
  /** Takes the decrypted text once the note is unlocked. */
  onUnlocked(text: string): void;
}

export interface NoteInfoPanelProps {
  record: NoteRecord;
  backlinks: readonly NoteRecord[];
}

export interface NoteSheetProps extends NoteInfoPanelProps {
  open: boolean;
  onClose(): void;
  /** Whether the sheet also holds the information panel (narrow windows). */
  withInfo: boolean;
}

export interface AutoLockChipProps {
  lockAt: number;
}

export interface NoteEditorSlots {
  lockedNoteView?: ComponentType<LockedNoteViewProps>;
  noteInfoPanel?: ComponentType<NoteInfoPanelProps>;
  noteSheet?: ComponentType<NoteSheetProps>;
  autoLockChip?: ComponentType<AutoLockChipProps>;
}

export const noteEditorSlots: NoteEditorSlots = {};
