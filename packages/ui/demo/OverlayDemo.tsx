import { useEffect, useState } from 'react';
import { Button, Drawer, Modal, Sheet, TextField, TreeView, useToast, FolderIcon } from '../src';

/** Opens one overlay at load (and a toast with the modal), for looking at overlays in each theme. */
export function OverlayDemo({ kind }: { kind: string }) {
  const [open, setOpen] = useState(true);
  const toast = useToast();
  useEffect(() => {
    if (kind === 'modal') toast.show({ message: 'Заметка перемещена в корзину', actionLabel: 'Отменить', onAction: () => undefined, duration: 600_000 });
  }, [kind, toast.show]);
  const close = () => setOpen(false);
  if (kind === 'modal') {
    return (
      <Modal
        open={open}
        onClose={close}
        title="Новая папка"
        closeLabel="Закрыть"
        footer={
          <>
            <Button variant="text" onClick={close}>
              Отмена
            </Button>
            <Button onClick={close}>Создать</Button>
          </>
        }
      >
        <TextField label="Название папки" defaultValue="Путешествия" />
      </Modal>
    );
  }
  if (kind === 'sheet') {
    return (
      <Sheet
        open={open}
        onClose={close}
        title="Синхронизация"
        footer={<Button variant="secondary" fullWidth>Синхронизировать сейчас</Button>}
      >
        <p className="demo-muted">Последняя синхронизация: 12:40 · 128 заметок</p>
      </Sheet>
    );
  }
  return (
    <Drawer open={open} onClose={close} label="Библиотека" side={kind === 'drawer-end' ? 'end' : 'start'}>
      <TreeView
        label="Папки"
        nodes={[
          { id: 'a', label: 'Входящие', icon: <FolderIcon />, count: 4 },
          { id: 'b', label: 'Работа', icon: <FolderIcon />, count: 12 },
          { id: 'c', label: 'Дом', icon: <FolderIcon />, count: 5 },
        ]}
        selectedId="b"
      />
    </Drawer>
  );
}
