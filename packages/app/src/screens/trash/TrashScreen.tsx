/** The trash: deleted notes kept for 30 days, restored one by one or removed all at once. */
import { useState } from 'react';
import { Button, FolderIcon, LockIcon, RotateCounterClockwiseIcon, TrashIcon } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { parentFolderLabel, shortDate } from '../../format';
import type { TrashEntry } from '../../notes';
import { EmptyScreenState, ListSkeleton } from '../../shell/placeholders';
import { isEncryptedNotePath } from '../../vault/paths';
import { ScreenHeader } from '../../shell/ScreenHeader';
import { ConfirmDialog } from '../settings/ConfirmDialog';

/** Days a trash entry is kept before it is removed by itself. */
export const TRASH_DAYS = 30;

const quietly = (work: Promise<unknown>) => void work.catch(() => undefined);

function TrashRow({ entry, onRestore }: { entry: TrashEntry; onRestore: () => void }) {
  const strings = useStrings();
  const folder = parentFolderLabel(entry.originalPath);
  return (
    <div className="pa-row-shell">
      <div className="pa-row pa-row--static">
        <div className="pa-row__body">
          <div className="pa-row__head">
            <span className="pa-row__title">{entry.title || strings.app.untitled}</span>
            {isEncryptedNotePath(entry.originalPath) && (
              <span className="pa-row__marks">
                <LockIcon size={13} role="img" aria-hidden={false} aria-label={strings.list.markEncrypted} />
              </span>
            )}
          </div>
          <div className="pa-row__meta">
            {folder !== '' && (
              <>
                <span className="pa-row__folder">
                  <FolderIcon size={11} />
                  <span className="pa-row__folder-name">{folder}</span>
                </span>
                {' · '}
              </>
            )}
            {strings.trash.deletedAt(shortDate(entry.deletedAt))}
          </div>
        </div>
        <Button
          variant="text"
          size="compact"
          className="pa-row__action"
          aria-label={strings.trash.restore}
          title={strings.trash.restore}
          iconStart={<RotateCounterClockwiseIcon size={18} />}
          onClick={onRestore}
        >
          <span className="pa-row__action-label">{strings.trash.restore}</span>
        </Button>
      </div>
    </div>
  );
}

export function TrashScreen() {
  const controller = useApp();
  const { trash } = useAppState();
  const strings = useStrings();
  const [confirming, setConfirming] = useState(false);
  const screen = controller.screenState('trash', trash.length === 0);

  let content;
  if (screen === 'loading') content = <ListSkeleton rows={4} />;
  else if (screen === 'empty') content = <EmptyScreenState title={strings.trash.emptyTitle} icon={<TrashIcon size={24} />} />;
  else {
    content = trash.map((entry) => (
      <TrashRow key={entry.id} entry={entry} onRestore={() => quietly(controller.restoreFromTrash(entry.id))} />
    ));
  }

  return (
    <div className="pa-bottom__host">
      <ScreenHeader title={strings.trash.title} />
      <div className="pa-scroll">
        <div className="pa-trash__bar">
          <p className="pa-tertiary-mono pa-trash__hint">{strings.trash.ttlHint(TRASH_DAYS)}</p>
          {trash.length > 0 && (
            <Button variant="text" size="compact" className="pa-trash__purge" onClick={() => setConfirming(true)}>
              {strings.trash.purge}
            </Button>
          )}
        </div>
        {content}
      </div>
      <ConfirmDialog
        open={confirming}
        title={strings.trash.purge}
        question={strings.trash.purgeQuestion}
        confirmLabel={strings.trash.purgeConfirm}
        onConfirm={() => quietly(controller.purgeTrash())}
        onClose={() => setConfirming(false)}
      />
    </div>
  );
}
