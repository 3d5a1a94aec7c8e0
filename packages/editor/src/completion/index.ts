export { foldForMatch, fuzzyScore, rankMatches } from './fuzzy';
export { inCodeAtCursor, noteCompletion, tagCompletion, wikiCompletion, wikiCompletionApply } from './sources';
