/**
 * How a list's items nest: each item's depth and the run (one nested list of one kind) it belongs to.
 * An item indented further than the one before opens a list one deeper; a shallower item goes back
 * to the deepest open list whose indentation it does not exceed; a numbered item among bullets (or
 * the other way round) below the top starts a run of its own.
 */
import type { MarkdownListItem } from './types';

export interface ListRun {
  ordered: boolean;
  /** The first item's number (1 for bullets and unnumbered items). */
  start: number;
  depth: number;
}

export interface NestedItem {
  item: MarkdownListItem;
  depth: number;
  /** Index into `runs`. */
  run: number;
}

export function nestListItems(ordered: boolean, items: readonly MarkdownListItem[]): { items: NestedItem[]; runs: ListRun[] } {
  const runs: ListRun[] = [];
  const out: NestedItem[] = [];
  const open: { level: number; run: number }[] = [];
  const openRun = (item: MarkdownListItem, kind: boolean) => {
    runs.push({ ordered: kind, start: item.number ?? 1, depth: open.length });
    open.push({ level: item.level, run: runs.length - 1 });
  };
  for (const item of items) {
    const kind = open.length === 0 ? ordered : item.number !== undefined;
    if (open.length === 0 || item.level > open[open.length - 1].level) {
      openRun(item, kind);
    } else {
      while (open.length > 1 && open[open.length - 1].level > item.level) open.pop();
      const top = open[open.length - 1];
      if (item.level > top.level) openRun(item, kind);
      else if (open.length > 1 && runs[top.run].ordered !== kind) {
        open.pop();
        openRun(item, kind);
      }
    }
    const top = open[open.length - 1];
    out.push({ item, depth: open.length - 1, run: top.run });
  }
  return { items: out, runs };
}
