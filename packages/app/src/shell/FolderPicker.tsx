/** A dialog that picks a folder: where a folder or a note moves, or where an opened file is saved. */
import { useMemo } from 'react';
import { Button, FolderIcon, Modal, TreeView, type TreeNode } from '@pernoka/ui';
import { useStrings } from '../app/hooks';
import type { FolderNode } from '../notes';

export interface FolderPickerProps {
  open: boolean;
  /** A folder being moved: neither it nor anything below it is offered. */
  source?: string;
  /** The present place: labelled and not pickable; "" is the root. */
  current: string;
  folders: readonly FolderNode[];
  title?: string;
  onPick: (path: string) => void;
  onClose: () => void;
}

/** The folders a pick may land in: no system folders, and not the moved folder or its descendants. */
export function pickableFolders(folders: readonly FolderNode[], source: string): FolderNode[] {
  const keep = (folder: FolderNode) =>
    !folder.system && !(source !== '' && (folder.path === source || folder.path.startsWith(`${source}/`)));
  const walk = (list: readonly FolderNode[]): FolderNode[] =>
    list.filter(keep).map((folder) => {
      const children = walk(folder.children);
      const same = children.length === folder.children.length && children.every((child, i) => child === folder.children[i]);
      return same ? folder : { ...folder, children };
    });
  return walk(folders);
}

export function FolderPicker({ open, source = '', current, folders, title, onPick, onClose }: FolderPickerProps) {
  const strings = useStrings();
  const heading = title ?? strings.library.moveFolderTitle;
  const { nodes, expanded } = useMemo(() => {
    const ids: string[] = [];
    const toNode = (folder: FolderNode): TreeNode => {
      ids.push(folder.path);
      const here = folder.path === current;
      const children = folder.children.map(toNode);
      return {
        id: folder.path,
        label: here ? `${folder.name} · ${strings.library.currentLocationSuffix}` : folder.name,
        icon: <FolderIcon size={15} />,
        ...(here ? { disabled: true } : {}),
        ...(children.length > 0 ? { children } : {}),
      };
    };
    const nodes = pickableFolders(folders, source).map(toNode);
    return { nodes, expanded: ids };
  }, [folders, source, current, strings]);

  const pick = (path: string) => {
    onPick(path);
    onClose();
  };

  return (
    <Modal open={open} onClose={onClose} title={heading}>
      <div className="pa-stack pa-stack--tight">
        {current !== '' && (
          <Button variant="secondary" fullWidth onClick={() => pick('')}>
            {strings.library.moveToRoot}
          </Button>
        )}
        {nodes.length > 0 && <TreeView nodes={nodes} label={heading} defaultExpandedIds={expanded} onSelect={pick} />}
        <Button variant="text" fullWidth onClick={onClose}>
          {strings.app.cancel}
        </Button>
      </div>
    </Modal>
  );
}
