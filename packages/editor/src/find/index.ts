export { MatchIndex } from './counter';
export { FindPanel, findAndReplace, openFind, openReplace, showReplaceEffect } from './panel';
