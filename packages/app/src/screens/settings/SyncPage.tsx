/** The storage and sync page ("sync", and "storage" too): the sync status and target, then the vault folder. */
import { StorageBlock } from './StorageBlock';
import { SyncConflictsNote } from './SyncConflictsNote';
import { SyncStatusBlock } from './SyncStatusBlock';
import { SyncTargets } from './SyncTargets';

export function SyncPage() {
  return (
    <>
      <SyncStatusBlock />
      <SyncTargets />
      <StorageBlock />
      <SyncConflictsNote />
    </>
  );
}
