// The application frame and the pieces every screen shares.
export { AppShell, boundaryKey } from './AppShell';
export type { AppShellProps } from './AppShell';
export { TitleBar } from './TitleBar';
export { ScreenBoundary } from './ScreenBoundary';
export { ScreenHeader, escapeGoesBack, useEscapeBack } from './ScreenHeader';
export type { ScreenBoundaryProps } from './ScreenBoundary';
export { PaneResizer, RESIZER_KEY_STEP, clampWidth } from './PaneResizer';
export type { PaneResizerProps } from './PaneResizer';
export { TextPromptDialog } from './TextPromptDialog';
export type { TextPromptDialogProps } from './TextPromptDialog';
export { FolderPicker, pickableFolders } from './FolderPicker';
export type { FolderPickerProps } from './FolderPicker';
export { DeleteFolderDialog } from './DeleteFolderDialog';
export type { DeleteFolderDialogProps, DeleteFolderMode } from './DeleteFolderDialog';
export {
  EditorSkeleton,
  EmptyScreenState,
  ErrorRow,
  LinesSkeleton,
  ListSkeleton,
  LockedRowsPlaceholder,
  ScreenSection,
} from './placeholders';
export type { EmptyScreenStateProps } from './placeholders';
export * from './icons';
export { LONG_PRESS_MS, PULL_DISTANCE, useLongPress, usePullGesture, useSwipe } from './gestures';
export type { LongPressHandlers, PullHandlers, PullOptions, SwipeOptions, SwipeState } from './gestures';
export { ActionMenu } from './ActionMenu';
export type { ActionMenuItem, ActionMenuProps } from './ActionMenu';
export { SyncIndicator, syncStatusOf } from './SyncIndicator';
export { useEditorKey } from './useEditorKey';
export { QUICK_NOTE_ACCELERATOR, fileNameOf } from './host-effects';
export { shortcutFor } from './shortcuts';
export type { ShortcutAction } from './shortcuts';
export type { SharePayload, ShellOverlays, ShellParts, ShellScreens } from './parts';
