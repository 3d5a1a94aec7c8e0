/** Below the storage block: how many conflict copies the vault holds, and the way to their history. */
import { Button, ClockIcon, InlineNote } from '@pernoka/ui';
import { useApp, useAppState, useStrings } from '../../app/hooks';
import { conflictCopies } from './sync-status';

export function SyncConflictsNote() {
  const controller = useApp();
  const notes = useAppState().notes;
  const strings = useStrings();
  const copies = conflictCopies(notes, strings);
  if (copies.length === 0) return null;
  return (
    <InlineNote icon={<ClockIcon size={15} />}>
      <div className="pa-row-between">
        <span>{strings.settings.sync.conflictsMonth(copies.length)}</span>
        <Button variant="text" size="compact" onClick={() => controller.navigate({ name: 'versions', noteId: copies[0]!.path })}>
          {strings.settings.sync.historyLink}
        </Button>
      </div>
    </InlineNote>
  );
}
