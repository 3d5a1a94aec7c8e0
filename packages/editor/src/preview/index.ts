export { buildPreview, hiddenMarkNodes, nodeClassMap, styleTag, type PreviewOutput } from './build';
export { compositionTracker, isComposing } from './composition';
export {
  editorModeField,
  editorModeOf,
  isRawMode,
  isSimpleMode,
  previewRefreshEffect,
  rawModeField,
  selectedImageField,
  selectImage,
  setEditorMode,
  setRawMode,
  toggleRawView,
  type EditorMode,
} from './fields';
export { livePreview, livePreviewPlugin, rawListMarks } from './plugin';
