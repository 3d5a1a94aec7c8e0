export { NoteEditorScreen } from './NoteEditorScreen';
export { noteEditorSlots } from './slots';
export type { AttachmentKind, AutoLockChipProps, LockedNoteViewProps, NoteEditorSlots, NoteInfoPanelProps, NoteSheetProps } from './slots';
