import { useLayoutEffect, useMemo, useState } from 'react';
import { TreeView, type TreeNode } from '../src';

declare global {
  interface Window {
    treeTimings?: { mount: number; select: number[] };
  }
}

/** A tree of `size` nodes, all expanded, with timings of the first render and of selections. */
export function TreeProbe({ size }: { size: number }) {
  const { nodes, ids } = useMemo(() => {
    const ids: string[] = [];
    let made = 0;
    const build = (prefix: string, depth: number): TreeNode[] => {
      const out: TreeNode[] = [];
      for (let i = 0; i < 10 && made < size; i++) {
        const id = `${prefix}/${i}`;
        made++;
        ids.push(id);
        out.push({ id, label: `Папка ${id}`, count: i, children: depth < 3 ? build(id, depth + 1) : undefined });
      }
      return out;
    };
    const top: TreeNode[] = [];
    while (made < size) top.push(...build(`r${top.length}`, 0));
    return { nodes: top, ids };
  }, [size]);
  const [selected, setSelected] = useState<string | undefined>(undefined);
  const [start] = useState(() => performance.now());
  useLayoutEffect(() => {
    window.treeTimings = { mount: performance.now() - start, select: [] };
  }, [start]);
  return (
    <main className="demo">
      <TreeView label="Папки" nodes={nodes} selectedId={selected} onSelect={setSelected} expandedIds={ids} />
    </main>
  );
}
