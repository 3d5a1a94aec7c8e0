/**
 * Choosing where the notes sync to, from the sync settings: this device only, a copy in another
 * folder (the host's second root, the vault staying where it is), a WebDAV server, Yandex Disk and
 * the maker's cloud. Every choice that attaches a backend needs an open vault.
 */
import type { AppController } from '../../controller';
import { LocalFolderBackend, WebDavBackend } from '../../sync';
import { prefKeys } from '../../state';
import type { VaultStorage } from '../../vault';
import { vaultFolderOf } from './vault-folder';

const SYNC_SETTINGS = { name: 'settings', section: 'sync' } as const;

/** True with an open vault; else the folder-unavailable toast and false. */
function vaultOpen(c: AppController): boolean {
  if (c.vaultRef !== null) return true;
  c.toast({ message: c.strings.errors.folderUnavailable });
  return false;
}

/** Whether one of two absolute folders is the other or lies inside it. */
export function foldersOverlap(a: string, b: string): boolean {
  const clean = (path: string) => path.replace(/\/+$/, '');
  const [x, y] = [clean(a), clean(b)];
  return x === y || x.startsWith(`${y}/`) || y.startsWith(`${x}/`);
}

function rootOf(storage: VaultStorage): string | null {
  const root = (storage as { root?: unknown }).root;
  return typeof root === 'string' && root !== '' ? root : null;
}

export function chooseLocalOnly(c: AppController): Promise<void> {
  return c.switchBackend(null);
}

export type CopyChoice = 'attached' | 'cancelled' | 'overlaps' | 'unavailable';

/**
 * The folder dialog, then a folder backend over the chosen folder. A copy inside the vault, or
 * around it, would sync the notes into themselves: refused with a toast. A failed dialog or grant
 * is the folder-unavailable toast.
 */
export async function chooseLocalCopy(c: AppController): Promise<CopyChoice> {
  if (!vaultOpen(c)) return 'unavailable';
  const pick = c.host.platform.pickSyncFolder;
  if (pick === undefined) return 'unavailable';
  let storage: VaultStorage | null;
  try {
    storage = await pick.call(c.host.platform, c.strings.settings.sync.modeCopy);
  } catch {
    c.toast({ message: c.strings.errors.folderUnavailable });
    return 'unavailable';
  }
  if (storage === null) return 'cancelled';
  const vault = vaultFolderOf(c);
  const copy = rootOf(storage);
  if (vault !== null && copy !== null && foldersOverlap(vault, copy)) {
    c.toast({ message: c.strings.settings.sync.copyOverlapsVault });
    return 'overlaps';
  }
  await c.switchBackend(new LocalFolderBackend(storage, { title: c.strings.settings.sync.localFolder, locale: c.getState().locale }));
  return 'attached';
}

export interface WebDavForm {
  url: string;
  user: string;
  password: string;
}

/** A server address the page can reach: an absolute https address. */
export function isServerAddress(address: string): boolean {
  try {
    const url = new URL(address.trim());
    return url.protocol === 'https:' && url.hostname !== '';
  } catch {
    return false;
  }
}

/**
 * Attaches a WebDAV backend for the form; answers the form's error text, or null once attached (the
 * run's own failures, a refused login among them, then stand in the page's error row). The login
 * is sent as entered, an empty one included.
 */
export async function connectWebDav(c: AppController, form: WebDavForm): Promise<string | null> {
  if (!vaultOpen(c)) return null;
  const address = form.url.trim();
  if (!isServerAddress(address)) return c.strings.settings.sync.webdavAddressInvalid;
  const allow = c.host.platform.allowSyncServer;
  if (allow !== undefined) {
    try {
      await allow.call(c.host.platform, address);
    } catch (error) {
      return error instanceof Error && error.message !== '' ? error.message : c.strings.settings.sync.webdavAddressInvalid;
    }
  }
  await c.switchBackend(
    new WebDavBackend({ baseUrl: address, username: form.user, password: form.password, locale: c.getState().locale }),
  );
  // After a restart the form opens with these again; the password is never kept.
  c.persistPref(prefKeys.webdav, { url: address, user: form.user });
  return null;
}

/** Yandex Disk with the token as typed (a blank one connects nothing). */
export async function connectYandex(c: AppController, token: string): Promise<boolean> {
  if (!vaultOpen(c) || token.trim() === '') return false;
  return c.connectYandexDisk(token);
}

/** The maker's cloud: signed in, it is attached; otherwise sign-in, returning here. */
export async function chooseCloud(c: AppController): Promise<void> {
  if (!vaultOpen(c)) return;
  if (c.hasSession()) await c.connectCloud();
  else c.beginSignIn(SYNC_SETTINGS);
}

export function signInForSync(c: AppController): void {
  c.beginSignIn(SYNC_SETTINGS);
}
