export { FormatPanel, type AttachKind, type FormatPanelProps, type PanelPopover } from './FormatPanel';
export { FormatPanelDock, type FormatPanelDockProps, type PanelPlacement } from './FormatPanelDock';
export {
  blockStyleAt,
  cursorContext,
  detailsIndex,
  inlineMarksAt,
  listKindAt,
  type BlockStyle,
  type CursorContext,
  type InlineMarks,
  type ListKind,
} from './context';
export { insertDetails, insertQuoteAuthor, toggleCallout, toggleSmall, toggleSubscript, toggleSuperscript } from './commands';
export { emojiSets } from './emoji-picker';
export { formulaAtCursor, formulaInsertion } from './formula-editor';
export { editorLinkOpens, linkAtCursor, linkChange, wrapUrl, type LinkTarget } from './link';
export { clampPosition, spotOf, spotStyle, type PanelSpot } from './spot';
