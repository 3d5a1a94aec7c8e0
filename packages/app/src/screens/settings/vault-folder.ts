/** Changing the vault folder from the storage page: the folder dialog, then the vault opened there. */
import type { AppController } from '../../controller';
import { GuardedStorage } from '../../controller/guarded-storage';
import type { VaultStorage } from '../../vault';
import { sayRefusal } from '../onboarding/folder-step';

export type FolderChange = 'opened' | 'cancelled' | 'refused' | 'unreadable';

/**
 * Asks the host for a folder of the current owner and opens it as the vault. A folder the host refuses
 * is said in its own words; one that cannot be opened is said in a toast. Either way the vault open
 * before stays open.
 */
export async function changeVaultFolder(c: AppController): Promise<FolderChange> {
  let storage: VaultStorage | null;
  try {
    storage = await c.host.platform.pickVaultDirectory(c.owner());
  } catch (error) {
    sayRefusal(c, error);
    return 'refused';
  }
  if (storage === null) return 'cancelled';
  const folderUnavailable = c.strings.errors.folderUnavailable;
  if ((await c.openVault(storage)) === 'unreadable') {
    c.toast({ message: folderUnavailable });
    return 'unreadable';
  }
  // The vault that was gone is found again: its failure no longer stands in the indicator.
  if (c.getState().syncError === folderUnavailable) c.clearError();
  return 'opened';
}

/** The open vault's folder as the host named it; null for a vault in memory or none. */
export function vaultFolderOf(c: Pick<AppController, 'vaultRef'>): string | null {
  const storage = c.vaultRef?.storage;
  const inner: unknown = storage instanceof GuardedStorage ? storage.inner : storage;
  if (typeof inner !== 'object' || inner === null || !('root' in inner)) return null;
  const root = (inner as { root: unknown }).root;
  return typeof root === 'string' && root !== '' ? root : null;
}
