/** The storage and sync page ("sync", and "storage" too): the vault folder and what is done with it. */
import { StorageBlock } from './StorageBlock';

export function SyncPage() {
  return <StorageBlock />;
}
