/**
 * The vault folder of hosts that manage it themselves (their platform offers `vaultFolders`). The
 * desktop host offers none: there these operations change nothing and answer null or false.
 */
import type { HostVaultFolder } from '../boot/host-types';
import type { StorageGroup } from '../i18n';
import type { VaultLocation } from '../state';
import type { AppController } from './controller';
import { lockAll, openVault, owner } from './vault-lifecycle';

function locationOf(folder: HostVaultFolder): VaultLocation {
  const { kind, writeMode, label, detail } = folder;
  return detail === undefined ? { kind, writeMode, label } : { kind, writeMode, label, detail };
}

export function storageStrings(c: AppController): StorageGroup {
  return c.errorTexts.storage;
}

export function canChooseVaultFolder(c: AppController): boolean {
  return c.host.platform.vaultFolders !== undefined;
}

export async function refreshVaultLocation(c: AppController): Promise<void> {
  const folders = c.host.platform.vaultFolders;
  if (!folders) return;
  const current = await folders.current(owner(c)).catch(() => null);
  if (current !== null) c.patch({ vaultLocation: locationOf(current) });
}

/** A warning for folders that cannot be written atomically; null for atomic ones and without a location. */
export function vaultLocationWarning(c: AppController): string | null {
  const location = c.getState().vaultLocation;
  if (location === null || location.writeMode === 'atomic') return null;
  const texts = storageStrings(c);
  return `${location.writeMode === 'staged' ? texts.stagedNote : texts.directNote}. ${texts.why}`;
}

export async function switchVaultLocation(c: AppController, folder: HostVaultFolder): Promise<boolean> {
  lockAll(c);
  if ((await openVault(c, folder.storage)) === 'unreadable') {
    c.toast({ message: c.strings.errors.folderUnavailable });
    return false;
  }
  c.patch({ vaultLocation: locationOf(folder) });
  return true;
}

async function changeFolder(
  c: AppController,
  ask: (owner: string) => Promise<HostVaultFolder | null>,
  said: (folder: HostVaultFolder) => string,
): Promise<VaultLocation | null> {
  let folder: HostVaultFolder | null;
  try {
    folder = await ask(owner(c));
  } catch {
    c.toast({ message: c.strings.errors.folderUnavailable });
    return null;
  }
  if (folder === null || !(await switchVaultLocation(c, folder))) return null;
  const warning = vaultLocationWarning(c);
  c.toast({ message: warning === null ? said(folder) : `${said(folder)}. ${warning}` });
  return c.getState().vaultLocation;
}

export function chooseVaultFolder(c: AppController): Promise<VaultLocation | null> {
  const folders = c.host.platform.vaultFolders;
  if (!folders) return Promise.resolve(null);
  return changeFolder(c, (who) => folders.chooseFolder(who), (folder) => storageStrings(c).chosen(folder.label));
}

export function useAppVaultFolder(c: AppController): Promise<VaultLocation | null> {
  const folders = c.host.platform.vaultFolders;
  if (!folders) return Promise.resolve(null);
  return changeFolder(c, (who) => folders.useAppFolder(who), () => storageStrings(c).returned);
}
