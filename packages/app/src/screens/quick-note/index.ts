export { QuickNoteDialog } from './QuickNoteDialog';
export { folderRows, type FolderRow } from './FolderMenu';
