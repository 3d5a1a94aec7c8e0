/** Front matter at the top of a note: one quiet block, its fences hidden in simple mode. */
import type { Text } from '@codemirror/state';
import type { PreviewBuild } from './build';

/** The end of the front matter's closing fence line, or 0 when the note has none. */
export function frontMatterEnd(doc: Text): number {
  if (doc.lines < 2 || doc.line(1).text.replace(/^\uFEFF/, '').trimEnd() !== '---') return 0;
  for (let n = 2; n <= doc.lines; n++) {
    const line = doc.line(n);
    if (line.text.trimEnd() === '---') return line.to;
  }
  return 0;
}

export function frontMatterRule(b: PreviewBuild, end: number): void {
  const { doc } = b.state;
  const first = doc.line(1);
  const last = doc.lineAt(end);
  b.lines(0, end, 'cm-p-frontmatter', 'cm-p-frontmatter-first', 'cm-p-frontmatter-last');
  const active = b.active(0, end);
  for (const fence of [first, last]) {
    if (fence.from < b.range.from || fence.from > b.range.to) continue;
    if (b.simple && !active) b.line(fence, 'cm-p-collapsed');
    else b.mark(fence.from, fence.to, 'cm-p-mark cm-p-mark-on');
  }
}
