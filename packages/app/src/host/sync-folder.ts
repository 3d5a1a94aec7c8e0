/**
 * The sync copy's folder as a second root beside the vault: the host grants it with
 * `vault_grant_root`, and its storage writes name it in "x-vault-root", so the vault's own root and
 * its stored path never move.
 */
import { invoke } from './bridge';
import { DesktopVaultStorage } from './vault-storage';

/** Makes the folder the copy's root (the host canonicalises and grants it); answers its storage. */
export async function openSyncFolder(path: string): Promise<DesktopVaultStorage> {
  const root = await invoke<string>('vault_grant_root', { path });
  return new DesktopVaultStorage(root, { secondRoot: true });
}

/** The copy's root the host still holds from earlier in its run, as its storage; null when none. */
export async function heldSyncFolder(): Promise<DesktopVaultStorage | null> {
  const root = await invoke<string | null>('vault_copy_root');
  return typeof root === 'string' && root !== '' ? new DesktopVaultStorage(root, { secondRoot: true }) : null;
}

/** Ends the copy's role: the host no longer serves or writes the folder. */
export async function closeSyncFolder(): Promise<void> {
  await invoke<null>('vault_grant_root', { path: null });
}
