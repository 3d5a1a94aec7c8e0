/** The quick note's folder menu: the vault root, then the given folders, placed against its button. */
import { autoUpdate, computePosition, flip, offset, shift, size } from '@floating-ui/dom';
import { useEffect, useRef, type RefObject } from 'react';
import { createPortal } from 'react-dom';

export interface FolderRow {
  /** Empty for the vault root. */
  path: string;
  label: string;
  depth: number;
}

const collator = new Intl.Collator('ru');

/** The root row, then the paths in Russian collation, each labelled with its last segment. */
export function folderRows(paths: readonly string[], rootLabel: string): FolderRow[] {
  const sorted = [...paths].sort((a, b) => collator.compare(a, b));
  return [
    { path: '', label: rootLabel, depth: 0 },
    ...sorted.map((path) => ({ path, label: path.split('/').pop() ?? path, depth: path.split('/').length - 1 })),
  ];
}

export interface FolderMenuProps {
  rows: readonly FolderRow[];
  chosen: string;
  label: string;
  anchor: RefObject<HTMLElement | null>;
  onChoose: (path: string) => void;
  onClose: () => void;
}

export function FolderMenu({ rows, chosen, label, anchor, onChoose, onClose }: FolderMenuProps) {
  const menu = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const reference = anchor.current;
    const floating = menu.current;
    if (!reference || !floating) return;
    const place = () =>
      void computePosition(reference, floating, {
        placement: 'top-start',
        middleware: [
          offset(8),
          flip({ padding: 8 }),
          shift({ padding: 8 }),
          size({
            padding: 8,
            apply: ({ availableHeight }) => {
              floating.style.maxHeight = `${Math.max(120, availableHeight)}px`;
            },
          }),
        ],
      }).then(({ x, y }) => {
        Object.assign(floating.style, { left: `${x}px`, top: `${y}px` });
      });
    return autoUpdate(reference, floating, place);
  }, [anchor]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && (menu.current?.contains(target) || anchor.current?.contains(target))) return;
      onClose();
    };
    document.addEventListener('pointerdown', onPointerDown, true);
    return () => document.removeEventListener('pointerdown', onPointerDown, true);
  }, [anchor, onClose]);

  return createPortal(
    <div ref={menu} className="pa-folder-menu" role="listbox" aria-label={label} style={{ position: 'fixed', left: 0, top: 0 }}>
      {rows.map((row) => (
        <button
          key={row.path}
          type="button"
          role="option"
          aria-selected={row.path === chosen}
          className="pa-folder-menu__row"
          style={{ paddingInlineStart: `calc(var(--sp-12) + ${row.depth} * var(--sp-16))` }}
          onClick={() => onChoose(row.path)}
        >
          <span className="pa-folder-menu__mark" aria-hidden="true">
            {row.path === chosen ? '✓' : ''}
          </span>
          <span className="pa-folder-menu__label">{row.label}</span>
        </button>
      ))}
    </div>,
    document.body,
  );
}
