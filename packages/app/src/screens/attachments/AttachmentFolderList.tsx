/** The files of an attachment kind folder; an image opens in the viewer, anything else with the system. */
import { useEffect, useRef, useState } from 'react';
import { ImageIcon, List, ListRow } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { formatBytes, shortDate } from '../../format';
import { EmptyScreenState } from '../../shell/placeholders';
import { ImageViewer } from '../viewer/ImageViewer';
import { FileKindIcon, fileKindOf } from './file-kinds';

interface OpenImage {
  path: string;
  url: string;
}

export function AttachmentFolderList() {
  const controller = useApp();
  const { folderFiles } = useAppState();
  const strings = useStrings();
  const [open, setOpen] = useState<OpenImage | null>(null);
  const current = useRef<OpenImage | null>(null);
  /** Counts openings, so a late answer for an earlier click is dropped. */
  const ticket = useRef(0);

  const show = (next: OpenImage | null) => {
    if (current.current !== null) URL.revokeObjectURL(current.current.url);
    current.current = next;
    setOpen(next);
  };
  useEffect(
    () => () => {
      ticket.current++;
      if (current.current !== null) URL.revokeObjectURL(current.current.url);
      current.current = null;
    },
    [],
  );

  const openFile = async (path: string, name: string) => {
    const mine = ++ticket.current;
    if (fileKindOf(name) !== 'image') {
      await controller.openAttachmentFile(path).catch(() => false);
      return;
    }
    const url = await controller.attachmentUrl(path).catch(() => null);
    if (url === null) return;
    if (mine !== ticket.current) {
      URL.revokeObjectURL(url);
      return;
    }
    show({ path, url });
  };

  if (folderFiles.length === 0) {
    return (
      <EmptyScreenState
        title={strings.attachments.emptyFolder}
        description={strings.attachments.systemFolderNote}
        icon={<ImageIcon size={24} />}
      />
    );
  }
  return (
    <>
      <List label={strings.attachments.title}>
        {folderFiles.map((file) => (
          <ListRow
            key={file.path}
            title={file.name}
            leading={<FileKindIcon name={file.name} />}
            meta={`${formatBytes(file.size, strings)} · ${shortDate(file.mtime)}`}
            onClick={() => void openFile(file.path, file.name)}
          />
        ))}
      </List>
      <ImageViewer src={open?.url ?? null} alt={open?.path ?? ''} onClose={() => show(null)} />
    </>
  );
}
