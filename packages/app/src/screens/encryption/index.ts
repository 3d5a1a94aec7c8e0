export { AutoLockChip } from './AutoLockChip';
export { EncryptNoteSheet, type EncryptNoteSheetProps } from './EncryptNoteSheet';
export { helloTexts, type HelloTexts } from './hello-texts';
export { LockedNoteView } from './LockedNoteView';
export { NoteSheet } from './NoteSheet';
export { minPasswordLength, passwordStrength } from './password-strength';
export { RemoveEncryptionDialog, type RemoveEncryptionDialogProps } from './RemoveEncryptionDialog';
