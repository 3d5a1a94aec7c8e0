/** Quotes as the preview draws them: plain quotes with their author lines, and callouts. */
import type { SyntaxNode } from '@lezer/common';
import type { PreviewBuild } from './build';

const CALLOUT_OPENER = /^>[ \t]*(\[![^\]\n]*\])/;
const AUTHOR_LINE = /^\s*>\s*—\s*(.*)$/;

export function decorateQuote(b: PreviewBuild, node: SyntaxNode): void {
  const doc = b.state.doc;
  const first = doc.lineAt(node.from);
  const opener = node.from === first.from ? CALLOUT_OPENER.exec(first.text) : null;
  if (opener) {
    b.lines(node.from, node.to, 'cm-p-callout', 'cm-p-callout-first', 'cm-p-callout-last');
    const start = first.from + opener.index + opener[0].length - opener[1]!.length;
    let end = start + opener[1]!.length;
    const next = doc.sliceString(end, end + 1);
    if (end < first.to && (next === ' ' || next === '\t')) end++;
    // The marker is one dimmed unit: the link the parser reads in it is neither drawn nor coloured.
    b.fade(start, end, b.active(first.from, first.to), 'cm-p-callout-mark');
    b.claim(start, end);
    return;
  }
  b.lines(node.from, node.to, 'cm-p-quote');
  const last = Math.min(doc.lineAt(node.to).number, doc.lineAt(b.range.to).number);
  for (let n = Math.max(first.number, doc.lineAt(b.range.from).number); n <= last; n++) {
    const line = doc.line(n);
    const author = AUTHOR_LINE.exec(line.text);
    if (!author) continue;
    const empty = author[1]!.trim() === '';
    b.line(line, empty && !b.active(line.from, line.to) ? 'cm-p-collapsed' : 'cm-p-quote-author');
  }
}
