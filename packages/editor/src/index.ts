export { autosavePlugin, flushSave } from './autosave';
export {
  blankAfterBlock,
  blankBeforeText,
  blockSeparatorFilter,
  emptyRangeChange,
  endsWithClosingFence,
  followsParagraphText,
  inCode,
  outsideCode,
  rangeHasCode,
  setextUnderlineAt,
  startsBlockAfterParagraph,
  topLevelBlockAt,
  wouldJoinParagraph,
} from './blocks';
export { clickBelowEnd, gotoTrailingLine, linkDestination, previewClickHandler } from './clicks';
export * from './commands/block-markers';
export * from './commands/inline';
export * from './commands/insert';
export * from './commands/lists';
export {
  baseKeymap,
  editorCommandProviders,
  editorCommands,
  editorKeymap,
  exitFocusMode,
  openFind,
  openReplace,
  pastePlain,
  tableEnter,
  toggleFocusView,
  type EditorCommand,
  type EditorCommandProviders,
} from './commands';
export { FindPanel, findAndReplace, MatchIndex, showReplaceEffect } from './find';
export * from './completion';
export { collapsedSections, isSectionCollapsed, toggleSectionEffect } from './collapsed';
export { focusMode, focusModeField, focusModePlugin, paragraphAround, setFocusMode, type FocusModeState } from './focus-mode';
export { noteEditorExtensions, type EditorOptions } from './extensions';
export { insertImageMarkdown } from './image-insert';
export {
  fenceAutoClose,
  fenceOpenerEnter,
  inputRules,
  listMarkSeparator,
  ruleEnter,
  simpleModeBlockEnter,
  spaceOutOfMarks,
  taskShortcut,
} from './input-rules';
export { handlePaste, htmlToMarkdown, insertPasted, isInertLinkTarget, pasteHandling } from './paste';
export { setImageWidthInText } from './image-width';
export { outsideChanges, takeOutsideText } from './outside-text';
export { mountStockEditor } from './stock-view';
export { NoteEditor, type NoteEditorHandle, type NoteEditorProps } from './note-editor';
export * from './panel';
export * from './preview';
export { defaultEditorRuntime, editorRuntime, type EditorRuntime, type NoteCandidate, type TagCount, type WikiPlacement } from './runtime';
export { defaultEditorStrings, editorStrings, type EditorStrings } from './strings';
export * from './syntax';
export { moveDoneFacet, moveDoneSetting, moveDoneTasks, setMoveDone, toggleTask, toggleTaskAt } from './tasks';
export { editorBaseTheme } from './theme/base-theme';
export { noteHighlightStyle } from './theme/highlight-style';
export { codeTokenColors, editorFontStacks, headingScale, type HeadingLevelStyle } from './theme/tokens';
export { applyTypography, defaultTypography, typographyExtension, typographyStyle, type EditorTypography } from './typography';
export { wikiLinkTarget, type WikiTarget } from './wiki-target';
export * from './tables';
export { AudioPlayerWidget, FileCardWidget, ImageWidget, MathWidget, SummaryArrowWidget, TaskBoxWidget } from './preview/widgets';
