/** Collapsible sections: a details block whose summary line carries an arrow that folds the body. */
import type { SyntaxNode } from '@lezer/common';
import { isSectionCollapsed } from '../collapsed';
import { editorRuntime } from '../runtime';
import type { PreviewBuild } from './build';
import { SummaryArrowWidget } from './widgets';

const SECTION_TAG = /<\/?(details|summary)\b/i;
const DETAILS_OPEN = /<details\b[^>]*>/i;
const DETAILS_CLOSE = /<\/details\s*>/gi;
const SUMMARY = /(<summary\b[^>]*>)([\s\S]*?)(<\/summary\s*>)/i;
const CLOSE_LINE = /<\/details\s*>/i;

export function detailsBlock(b: PreviewBuild, node: SyntaxNode): void {
  const { doc } = b.state;
  const text = doc.sliceString(node.from, node.to);
  if (!SECTION_TAG.test(text)) return;
  const active = b.active(node.from, node.to);
  for (const close of text.matchAll(DETAILS_CLOSE)) b.fade(node.from + close.index, node.from + close.index + close[0].length, active);
  const open = DETAILS_OPEN.exec(text);
  if (open) b.fade(node.from + open.index, node.from + open.index + open[0].length, active);
  const summary = SUMMARY.exec(text);
  if (!summary) return;
  const openAt = node.from + summary.index;
  const openTo = openAt + summary[1]!.length;
  const closeAt = openTo + summary[2]!.length;
  const summaryLine = doc.lineAt(openAt);
  b.line(summaryLine, 'cm-p-summary');
  const collapsed = isSectionCollapsed(b.state, node.from);
  b.replace(openAt, openTo, new SummaryArrowWidget(collapsed, node.from, b.state.facet(editorRuntime).toggleCollapsed));
  b.fade(closeAt, closeAt + summary[3]!.length, active);
  const last = doc.lineAt(node.to).number;
  if (collapsed) {
    for (let n = last + 1; n <= doc.lines; n++) {
      const line = doc.line(n);
      if (CLOSE_LINE.test(line.text)) break;
      b.line(line, 'cm-p-collapsed');
    }
    return;
  }
  const next = summaryLine.number + 1;
  if (next > doc.lines) return;
  const after = doc.line(next);
  if (after.text.trim() === '' && !b.active(after.from, after.to)) b.line(after, 'cm-p-collapsed');
}
