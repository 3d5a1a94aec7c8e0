/** A menu of actions: a bottom sheet on narrow windows, a dialog on wide ones. */
import { Modal, Sheet } from '@pernoka/ui';
import { useStrings } from '../app/hooks';
import { useLayout } from '../app/layout';

export interface ActionMenuItem {
  id: string;
  label: string;
  danger?: boolean;
  hidden?: boolean;
  onSelect: () => void;
}

export interface ActionMenuProps {
  open: boolean;
  onClose: () => void;
  title: string;
  items: readonly ActionMenuItem[];
}

export function ActionMenu({ open, onClose, title, items }: ActionMenuProps) {
  const strings = useStrings();
  const layout = useLayout();
  const menu = (
    <div className="pa-menu" role="menu" aria-label={title}>
      {items
        .filter((item) => !item.hidden)
        .map((item) => (
          <button
            key={item.id}
            type="button"
            role="menuitem"
            className={item.danger ? 'pa-menu__item pa-menu__item--danger' : 'pa-menu__item'}
            onClick={() => {
              item.onSelect();
              onClose();
            }}
          >
            {item.label}
          </button>
        ))}
    </div>
  );
  if (layout === 'mobile' || layout === 'compact') {
    return (
      <Sheet open={open} onClose={onClose} title={title}>
        {menu}
      </Sheet>
    );
  }
  return (
    <Modal open={open} onClose={onClose} title={title} closeLabel={strings.app.close}>
      {menu}
    </Modal>
  );
}
