export { joinClasses } from './joinClasses';
export * from './icons';
export { Spinner, type SpinnerProps } from './Spinner';
export {
  Button,
  Fab,
  IconButton,
  type ButtonProps,
  type ButtonVariant,
  type FabProps,
  type IconButtonProps,
} from './Button';
export { TextField, type TextFieldProps } from './TextField';
export { SearchField, type SearchFieldProps } from './SearchField';
export { PinDots, type PinDotsProps } from './PinDots';
export { Switch, Checkbox, Radio, type SwitchProps, type CheckboxProps, type RadioProps } from './toggles';
export { SegmentedControl, type SegmentOption, type SegmentedControlProps } from './SegmentedControl';
export {
  ChipRow,
  Tag,
  FilterChip,
  Badge,
  type ChipRowProps,
  type TagProps,
  type FilterChipProps,
  type BadgeProps,
  type Tone,
} from './chips';
export { focusableElements, useOverlay, type OverlayOptions } from './useOverlay';
export { Sheet, type SheetProps } from './Sheet';
export { Modal, type ModalProps } from './Modal';
export { Drawer, type DrawerProps } from './Drawer';
export {
  ToastProvider,
  useToast,
  ToastView,
  type Toast,
  type ToastApi,
  type ToastProviderProps,
  type ToastViewProps,
} from './toast';
export { List, ListRow, type ListProps, type ListRowProps, type SwipeAction } from './ListRow';
export { TreeView, type TreeNode, type TreeViewProps, type TreeNodeProps } from './TreeView';
export {
  SectionLabel,
  DiffView,
  EmptyState,
  InlineNote,
  ProgressBar,
  Skeleton,
  SkeletonRows,
  SyncDot,
  type SectionLabelProps,
  type DiffLine,
  type DiffViewProps,
  type EmptyStateProps,
  type InlineNoteProps,
  type ProgressBarProps,
  type SkeletonProps,
  type SkeletonRowsProps,
  type SyncDotProps,
  type SyncStatus,
} from './displays';
export { ServiceMark, type ServiceMarkProps } from './ServiceMark';
export { YandexLogo } from './yandexLogo';
export {
  useSwipe,
  swipeFlingVelocity,
  swipeMax,
  swipeSlop,
  swipeThreshold,
  type HapticKind,
  type SwipeHandlers,
  type SwipeOptions,
  type SwipeState,
} from './useSwipe';
