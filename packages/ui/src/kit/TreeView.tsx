import {
  memo,
  useMemo,
  useRef,
  useState,
  type ButtonHTMLAttributes,
  type CSSProperties,
  type KeyboardEvent,
  type MouseEvent,
  type ReactNode,
} from 'react';
import { ChevronRightIcon } from './icons';
import { joinClasses } from './joinClasses';

export interface TreeNode {
  id: string;
  label: ReactNode;
  icon?: ReactNode;
  /** Shown whenever it is defined, 0 included. */
  count?: number | string;
  children?: TreeNode[];
  muted?: boolean;
  disabled?: boolean;
}

export type TreeNodeProps = (id: string) => ButtonHTMLAttributes<HTMLButtonElement> | undefined;

export interface TreeViewProps {
  nodes: TreeNode[];
  /** Accessible name of the tree. */
  label?: string;
  selectedId?: string;
  onSelect?: (id: string) => void;
  /** When given, the caller owns expansion. */
  expandedIds?: readonly string[];
  onToggle?: (id: string, expanded: boolean) => void;
  defaultExpandedIds?: readonly string[];
  /** Extra attributes of one item's button (the tree's own attributes win). */
  nodeProps?: TreeNodeProps;
  className?: string;
}

interface TreeActions {
  toggle(id: string, expanded: boolean): void;
  select(id: string): void;
}

interface BranchProps {
  node: TreeNode;
  depth: number;
  expanded: ReadonlySet<string>;
  selectedId: string | undefined;
  /** The latest callbacks; stable, so that it never forces a branch to render. */
  actions: { readonly current: TreeActions };
  nodeProps: TreeNodeProps | undefined;
}

/** Whether a change of selection or expansion touches this branch or anything below it. */
function touches(node: TreeNode, a: BranchProps, b: BranchProps): boolean {
  if ((node.id === a.selectedId) !== (node.id === b.selectedId)) return true;
  if (!node.children || node.children.length === 0) return false;
  if (a.expanded.has(node.id) !== b.expanded.has(node.id)) return true;
  return node.children.some((child) => touches(child, a, b));
}

// A large tree re-renders only the branches whose selection or expansion changed.
function sameBranch(a: BranchProps, b: BranchProps): boolean {
  if (a.node !== b.node || a.depth !== b.depth || a.actions !== b.actions || a.nodeProps !== b.nodeProps) return false;
  if (a.selectedId === b.selectedId && a.expanded === b.expanded) return true;
  return !touches(a.node, a, b);
}

const TreeBranch = memo(function TreeBranch({ node, depth, expanded, selectedId, actions, nodeProps }: BranchProps) {
  const hasChildren = node.children !== undefined && node.children.length > 0;
  const open = hasChildren && expanded.has(node.id);
  const selected = selectedId === node.id;
  const disabled = node.disabled === true;

  const onClick = (event: MouseEvent<HTMLButtonElement>) => {
    const chevron = event.currentTarget.querySelector('.p-tree__chevron');
    if (hasChildren && chevron && event.target instanceof Node && chevron.contains(event.target)) {
      actions.current.toggle(node.id, !open);
      return;
    }
    if (hasChildren && !open) actions.current.toggle(node.id, true);
    if (!disabled) actions.current.select(node.id);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (!hasChildren) return;
    if (event.key === 'ArrowRight' && !open) {
      event.preventDefault();
      actions.current.toggle(node.id, true);
    } else if (event.key === 'ArrowLeft' && open) {
      event.preventDefault();
      actions.current.toggle(node.id, false);
    }
  };

  return (
    <div className="p-tree__group" role="none">
      <button
        {...nodeProps?.(node.id)}
        type="button"
        role="treeitem"
        aria-level={depth + 1}
        aria-expanded={hasChildren ? open : undefined}
        aria-selected={disabled ? undefined : selected}
        aria-disabled={disabled ? 'true' : undefined}
        className={joinClasses(
          'p-tree__item',
          selected && !disabled && 'p-tree__item--selected',
          node.muted && 'p-tree__item--muted',
          disabled && 'p-tree__item--disabled',
        )}
        style={{ '--p-tree-level': depth } as CSSProperties}
        onClick={onClick}
        onKeyDown={onKeyDown}
      >
        <span className={joinClasses('p-tree__chevron', open && 'p-tree__chevron--open')} aria-hidden="true">
          {hasChildren && <ChevronRightIcon size={13} />}
        </span>
        {node.icon != null && <span className="p-tree__icon">{node.icon}</span>}
        <span className="p-tree__label">{node.label}</span>
        {node.count !== undefined && <span className="p-tree__count">{node.count}</span>}
      </button>
      {open && (
        <div role="group">
          {node.children!.map((child) => (
            <TreeBranch
              key={child.id}
              node={child}
              depth={depth + 1}
              expanded={expanded}
              selectedId={selectedId}
              actions={actions}
              nodeProps={nodeProps}
            />
          ))}
        </div>
      )}
    </div>
  );
}, sameBranch);

/** A tree of selectable items with expandable branches. */
export function TreeView({
  nodes,
  label,
  selectedId,
  onSelect,
  expandedIds,
  onToggle,
  defaultExpandedIds,
  nodeProps,
  className,
}: TreeViewProps) {
  const [internal, setInternal] = useState<ReadonlySet<string>>(() => new Set(defaultExpandedIds ?? []));
  const controlled = expandedIds !== undefined;
  const expanded = useMemo<ReadonlySet<string>>(
    () => (controlled ? new Set(expandedIds) : internal),
    [controlled, expandedIds, internal],
  );

  const latest: TreeActions = {
    toggle(id, next) {
      if (!controlled) {
        setInternal((set) => {
          const copy = new Set(set);
          if (next) copy.add(id);
          else copy.delete(id);
          return copy;
        });
      }
      onToggle?.(id, next);
    },
    select: (id) => onSelect?.(id),
  };
  const actions = useRef(latest);
  actions.current = latest;

  return (
    <div className={joinClasses('p-tree', className)} role="tree" aria-label={label}>
      {nodes.map((node) => (
        <TreeBranch
          key={node.id}
          node={node}
          depth={0}
          expanded={expanded}
          selectedId={selectedId}
          actions={actions}
          nodeProps={nodeProps}
        />
      ))}
    </div>
  );
}
