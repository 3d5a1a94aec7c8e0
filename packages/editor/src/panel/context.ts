/**
 * The cursor's context as the formatting panel shows it: the block style and list kind of the
 * cursor's line, the inline marks around the cursor, the table at the cursor and whether text is
 * selected. Everything is read from one line of text, the syntax tree and, for collapsible blocks,
 * an index of the details lines kept up to date with each change.
 */
import { StateField, type EditorState, type Text, type Transaction } from '@codemirror/state';
import { inCode } from '../blocks';
import { parseLinePrefix } from '../commands/block-markers';
import { tableAt, type MarkdownTable } from '../tables';

export type BlockStyle = 'small' | 'callout' | 'h1' | 'h2' | 'h3' | 'h4' | 'h5' | 'h6' | 'quote' | 'code' | 'text';
export type ListKind = 'details' | 'task' | 'bullet' | 'ordered' | 'none';
export interface InlineMarks {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  strike: boolean;
  highlight: boolean;
  code: boolean;
}

export interface CursorContext {
  blockStyle: BlockStyle;
  listKind: ListKind;
  marks: InlineMarks;
  table: MarkdownTable | null;
  selection: boolean;
}

const noMarks: InlineMarks = Object.freeze({ bold: false, italic: false, underline: false, strike: false, highlight: false, code: false });

export const emptyContext: CursorContext = Object.freeze({ blockStyle: 'text', listKind: 'none', marks: noMarks, table: null, selection: false });

const SMALL = /^\s*<small>/;
const CALLOUT = /^>\s*\[!/;
const HEADING = /^(#{1,6})[ \t]+$/;
const QUOTE = /^>[ \t]*$/;

export function blockStyleAt(state: EditorState, pos: number = state.selection.main.head): BlockStyle {
  const line = state.doc.lineAt(pos);
  if (SMALL.test(line.text)) return 'small';
  if (CALLOUT.test(line.text.trimStart())) return 'callout';
  const { marker } = parseLinePrefix(line.text);
  const heading = HEADING.exec(marker);
  if (heading) return `h${heading[1]!.length}` as BlockStyle;
  if (QUOTE.test(marker)) return 'quote';
  if (inCode(state, pos)) return 'code';
  return 'text';
}

const DETAILS_OPEN = /^\s*<details>/;
const DETAILS_CLOSE = /^\s*<\/details>/;

/** A line that opens (true) or closes (false) a collapsible block, or neither (null). */
function detailsMark(text: string): boolean | null {
  if (DETAILS_OPEN.test(text)) return true;
  if (DETAILS_CLOSE.test(text)) return false;
  return null;
}

/** The details lines of a text, in order: each line's start and whether it opens or closes a block. */
export interface DetailsMarker {
  pos: number;
  open: boolean;
}

function scanLines(doc: Text, first: number, last: number, into: DetailsMarker[]): void {
  for (let n = first; n <= last; n++) {
    const line = doc.line(n);
    // Only lines holding a "<" can be details lines; most lines are skipped without a match.
    if (line.text.indexOf('<') < 0) continue;
    const open = detailsMark(line.text);
    if (open !== null) into.push({ pos: line.from, open });
  }
}

function indexDoc(doc: Text): DetailsMarker[] {
  const markers: DetailsMarker[] = [];
  // Whole text at once: one search for "details" is far quicker than visiting every line.
  const text = doc.toString();
  for (let at = text.indexOf('details>'); at >= 0; at = text.indexOf('details>', at + 8)) {
    const line = doc.lineAt(at);
    if (markers.length > 0 && markers[markers.length - 1]!.pos === line.from) continue;
    const open = detailsMark(line.text);
    if (open !== null) markers.push({ pos: line.from, open });
  }
  return markers;
}

function updateIndex(markers: readonly DetailsMarker[], tr: Transaction): DetailsMarker[] {
  const doc = tr.state.doc;
  const touched: [number, number][] = [];
  tr.changes.iterChangedRanges((_fromA, _toA, fromB, toB) => {
    touched.push([doc.lineAt(fromB).number, doc.lineAt(toB).number]);
  });
  const isTouched = (pos: number) => {
    const n = doc.lineAt(pos).number;
    return touched.some(([a, b]) => n >= a && n <= b);
  };
  const next: DetailsMarker[] = [];
  for (const marker of markers) {
    const pos = tr.changes.mapPos(marker.pos, 1);
    if (!isTouched(pos)) next.push({ pos, open: marker.open });
  }
  for (const [a, b] of touched) scanLines(doc, a, b, next);
  next.sort((x, y) => x.pos - y.pos);
  return next.filter((marker, i) => i === 0 || next[i - 1]!.pos !== marker.pos);
}

/** The details lines of the document, kept up to date with every change (the panel adds it to the views it serves). */
export const detailsIndex = StateField.define<readonly DetailsMarker[]>({
  create: (state) => indexDoc(state.doc),
  update: (markers, tr) => (tr.docChanged ? updateIndex(markers, tr) : markers),
});

/** Whether the lines before this line leave a collapsible block open: the last details line above decides. */
function insideDetails(state: EditorState, lineFrom: number): boolean {
  const markers = state.field(detailsIndex, false);
  if (markers) {
    let lo = 0;
    let hi = markers.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (markers[mid]!.pos < lineFrom) lo = mid + 1;
      else hi = mid;
    }
    return lo > 0 && markers[lo - 1]!.open;
  }
  // Without the index: the nearest details line above, looking upwards.
  for (let n = state.doc.lineAt(lineFrom).number - 1; n >= 1; n--) {
    const open = detailsMark(state.doc.line(n).text);
    if (open !== null) return open;
  }
  return false;
}

const TASK = /^[-*+][ \t]+\[[ xX]\][ \t]*$/;
const BULLET = /^[-*+][ \t]+$/;
const ORDERED = /^\d+[.)][ \t]+$/;

export function listKindAt(state: EditorState, pos: number = state.selection.main.head): ListKind {
  const line = state.doc.lineAt(pos);
  if (DETAILS_OPEN.test(line.text) || insideDetails(state, line.from)) return 'details';
  const { marker } = parseLinePrefix(line.text);
  if (TASK.test(marker)) return 'task';
  if (BULLET.test(marker)) return 'bullet';
  if (ORDERED.test(marker)) return 'ordered';
  return 'none';
}

/** Whether offset o lies inside a pair of the delimiters on the line, pairs taken left to right. */
function insidePair(text: string, o: number, open: string, close: string): boolean {
  let from = 0;
  for (;;) {
    const start = text.indexOf(open, from);
    if (start < 0) return false;
    const end = text.indexOf(close, start + open.length);
    if (end < 0) return false;
    if (o > start && o <= end) return true;
    from = end + close.length;
  }
}

/** The line with every complete "**" pair blanked out with NUL characters, so that italic is never found in bold. */
function withoutBold(text: string): string {
  let out = text;
  let from = 0;
  for (;;) {
    const start = out.indexOf('**', from);
    if (start < 0) return out;
    const end = out.indexOf('**', start + 2);
    if (end < 0) return out;
    out = out.slice(0, start) + '\u0000'.repeat(end + 2 - start) + out.slice(end + 2);
    from = end + 2;
  }
}

export function inlineMarksAt(state: EditorState, pos: number = state.selection.main.head): InlineMarks {
  const line = state.doc.lineAt(pos);
  const text = line.text;
  const o = pos - line.from;
  return {
    bold: insidePair(text, o, '**', '**'),
    italic: insidePair(withoutBold(text), o, '*', '*'),
    underline: insidePair(text, o, '<u>', '</u>'),
    strike: insidePair(text, o, '~~', '~~'),
    highlight: insidePair(text, o, '==', '=='),
    code: insidePair(text, o, '`', '`'),
  };
}

/** Everything the panel shows of the cursor's place. */
export function cursorContext(state: EditorState | null): CursorContext {
  if (!state) return emptyContext;
  const head = state.selection.main.head;
  return {
    blockStyle: blockStyleAt(state, head),
    listKind: listKindAt(state, head),
    marks: inlineMarksAt(state, head),
    table: tableAt(state, head),
    selection: !state.selection.main.empty,
  };
}
