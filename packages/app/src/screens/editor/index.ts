export { NoteEditorScreen } from './NoteEditorScreen';
export { noteEditorSlots } from './slots';
export type { AttachmentKind, AutoLockChipProps, FormattingPanelProps, LockedNoteViewProps, NoteEditorSlots, NoteInfoPanelProps, NoteSheetProps } from './slots';
