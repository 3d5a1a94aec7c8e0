/**
 * Which blocks of the note show as table views, kept current per edit by rescanning only the lines
 * near a change, and the decorations that put the views in place of the tables no selection touches.
 */
import { StateField, type ChangeSet, type EditorState, type Text, type Transaction } from '@codemirror/state';
import { Decoration, EditorView, type DecorationSet } from '@codemirror/view';
import { isRawMode, setRawMode } from '../preview/fields';
import { isDelimiterRow, isPipeLine, splitTableCells } from './grammar';
import { outsideCode } from './model';
import { TableViewWidget } from './view-widget';

export interface TableSpan {
  from: number;
  to: number;
}

export interface DirtyRange {
  fromLine: number;
  toLine: number;
  from: number;
  to: number;
}

export interface TableSpansValue {
  spans: readonly TableSpan[];
  active: TableSpan | null;
  deco: DecorationSet;
}

/** The table spans in the line range, code not considered. */
export function findTableSpans(doc: Text, firstLine: number, lastLine: number): TableSpan[] {
  // The lines read in one pass: asking the text for each line by number walks its tree every time.
  const texts: string[] = [];
  const starts: number[] = [];
  let pos = firstLine <= lastLine ? doc.line(firstLine).from : 0;
  for (const iter = doc.iterLines(firstLine, lastLine + 1); !iter.next().done; ) {
    texts.push(iter.value);
    starts.push(pos);
    pos += iter.value.length + 1;
  }
  const spans: TableSpan[] = [];
  let i = 0;
  while (i < texts.length) {
    if (!isPipeLine(texts[i]!)) {
      i++;
      continue;
    }
    const start = i;
    while (i + 1 < texts.length && isPipeLine(texts[i + 1]!)) i++;
    const end = i;
    i++;
    if (end - start < 1) continue;
    const first = texts[start]!;
    const second = texts[start + 1]!;
    if (!isDelimiterRow(second) || splitTableCells(first).length !== splitTableCells(second).length) continue;
    spans.push({ from: starts[start]!, to: starts[end]! + texts[end]!.length });
  }
  return spans;
}

function codeFiltered(state: EditorState, spans: TableSpan[]): TableSpan[] {
  return outsideCode(state, spans);
}

/** The line range widened up and down over adjacent pipe lines. */
export function tableLineRange(doc: Text, fromLine: number, toLine: number): DirtyRange {
  let first = Math.max(1, fromLine);
  let last = Math.min(doc.lines, toLine);
  while (first > 1 && isPipeLine(doc.line(first - 1).text)) first--;
  while (last < doc.lines && isPipeLine(doc.line(last + 1).text)) last++;
  return { fromLine: first, toLine: last, from: doc.line(first).from, to: doc.line(last).to };
}

export function mergeLineRanges(doc: Text, ranges: DirtyRange[]): DirtyRange[] {
  const sorted = [...ranges].sort((a, b) => a.fromLine - b.fromLine);
  const out: DirtyRange[] = [];
  for (const r of sorted) {
    const last = out[out.length - 1];
    if (last && r.fromLine <= last.toLine + 1) {
      if (r.toLine > last.toLine) out[out.length - 1] = { ...last, toLine: r.toLine, to: doc.line(r.toLine).to };
    } else out.push(r);
  }
  return out;
}

const overlaps = (a: { from: number; to: number }, b: { from: number; to: number }) => a.from <= b.to && a.to >= b.from;

/** The spans after a change: the far ones kept or moved, the ones near the change found again. */
export function updateTableSpans(old: readonly TableSpan[], changes: ChangeSet, state: EditorState): { spans: TableSpan[]; dirty: DirtyRange[] } {
  const doc = state.doc;
  let minStart = Infinity;
  let maxEnd = -Infinity;
  let dirty: DirtyRange[] = [];
  changes.iterChangedRanges((fromA, toA, fromB, toB) => {
    minStart = Math.min(minStart, fromA);
    maxEnd = Math.max(maxEnd, toA);
    const first = doc.lineAt(fromB).number - 1;
    const last = doc.lineAt(toB).number + 1;
    dirty.push(tableLineRange(doc, Math.max(1, first), Math.min(doc.lines, last)));
  });
  const delta = changes.newLength - changes.length;
  const kept: TableSpan[] = [];
  for (const span of old) {
    if (span.to <= minStart) kept.push(span);
    else if (span.from >= maxEnd) kept.push({ from: span.from + delta, to: span.to + delta });
    else {
      const from = changes.mapPos(span.from, 1);
      const to = changes.mapPos(span.to, -1);
      if (to > from) kept.push({ from, to });
    }
  }
  dirty = mergeLineRanges(doc, dirty);
  const taken = new Set<TableSpan>();
  for (let pass = 0; pass < 4; pass++) {
    let took = false;
    for (const span of kept) {
      if (taken.has(span) || !dirty.some((d) => overlaps(span, d))) continue;
      taken.add(span);
      took = true;
      dirty.push(tableLineRange(doc, doc.lineAt(span.from).number, doc.lineAt(span.to).number));
    }
    if (!took) break;
    dirty = mergeLineRanges(doc, dirty);
  }
  const spans = kept.filter((s) => !dirty.some((d) => overlaps(s, d)));
  for (const d of dirty) spans.push(...codeFiltered(state, findTableSpans(doc, d.fromLine, d.toLine)));
  spans.sort((a, b) => a.from - b.from);
  return { spans, dirty };
}

function touched(state: EditorState, spans: readonly TableSpan[]): TableSpan | null {
  for (const span of spans) for (const r of state.selection.ranges) if (r.from <= span.to && r.to >= span.from) return span;
  return null;
}

function widgetFor(state: EditorState, span: TableSpan) {
  return Decoration.replace({ widget: new TableViewWidget(state.doc.sliceString(span.from, span.to)), block: true }).range(span.from, span.to);
}

function allDecorations(state: EditorState, spans: readonly TableSpan[], active: TableSpan | null): DecorationSet {
  return Decoration.set(spans.filter((s) => s !== active).map((s) => widgetFor(state, s)));
}

function rawSwitched(tr: Transaction): boolean {
  return tr.effects.some((e) => e.is(setRawMode));
}

export const tableSpans = StateField.define<TableSpansValue>({
  create(state) {
    const spans = codeFiltered(state, findTableSpans(state.doc, 1, state.doc.lines));
    if (isRawMode(state)) return { spans, active: null, deco: Decoration.none };
    const active = touched(state, spans);
    return { spans, active, deco: allDecorations(state, spans, active) };
  },
  update(value, tr) {
    if (!tr.docChanged && !tr.selection && tr.effects.length === 0) return value;
    const { state } = tr;
    let spans = value.spans;
    let dirty: DirtyRange[] = [];
    if (tr.docChanged) ({ spans, dirty } = updateTableSpans(value.spans, tr.changes, state));
    const raw = isRawMode(state);
    if (raw || rawSwitched(tr)) {
      if (raw) return { spans, active: null, deco: Decoration.none };
      const active = touched(state, spans);
      return { spans, active, deco: allDecorations(state, spans, active) };
    }
    const active = touched(state, spans);
    if (!tr.docChanged && active === value.active) return { spans, active, deco: value.deco };
    const regions: { from: number; to: number }[] = [...dirty];
    if (value.active) {
      const from = tr.changes.mapPos(value.active.from, 1);
      const to = tr.changes.mapPos(value.active.to, -1);
      if (to >= from) regions.push({ from, to });
    }
    if (active) regions.push(active);
    if (regions.length === 0) return { spans, active, deco: tr.docChanged ? value.deco.map(tr.changes) : value.deco };
    const hull = { from: Math.min(...regions.map((r) => r.from)), to: Math.max(...regions.map((r) => r.to)) };
    const add = spans.filter((s) => s !== active && regions.some((r) => overlaps(s, r))).map((s) => widgetFor(state, s));
    const deco = value.deco.map(tr.changes).update({
      filterFrom: hull.from,
      filterTo: hull.to,
      filter: (from, to) => !regions.some((r) => from <= r.to && to >= r.from),
      add,
      sort: true,
    });
    return { spans, active, deco };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.deco),
});
