/**
 * Sync with a WebDAV server from the real web view, as a browser script: a driver injects it and
 * calls `__pernokaWebDavSync`'s functions. The vault is a real folder opened through the host; the
 * server is reached by the page's own fetch, as the app reaches it.
 */
import { allowServerOrigins } from '../../src/host/cors-allowlist';
import { openVaultFolder } from '../../src/host/vault-storage';
import { SyncEngine, WebDavBackend, isSyncError, type SyncResult, type SyncVault } from '../../src/sync';
import { type VaultStorage } from '../../src/vault';

export interface DavTarget {
  baseUrl: string;
  username: string;
  password: string;
}

/** The engine's view of the vault folder: no note store behind it, so nothing to refresh. */
function folderVault(storage: VaultStorage): SyncVault {
  return {
    storage,
    notes: () => [],
    metaOf: () => undefined,
    refresh: async () => undefined,
    rebuild: async () => undefined,
  };
}

const backendFor = (target: DavTarget): WebDavBackend =>
  new WebDavBackend({ baseUrl: target.baseUrl, username: target.username, password: target.password, locale: 'en' });

/** One run of a fresh engine over the folder (the run's state is read from and written to the vault). */
async function sync(folder: string, target: DavTarget): Promise<SyncResult> {
  const storage = await openVaultFolder(folder);
  return new SyncEngine(folderVault(storage), backendFor(target), { deviceName: 'desktop-test', locale: 'en' }).sync();
}

/** What the backend's own listing raises, or null when it lists. */
async function listingError(target: DavTarget): Promise<{ name: string; kind: string; message: string } | null> {
  try {
    await backendFor(target).list();
    return null;
  } catch (error) {
    if (!isSyncError(error)) throw error;
    return { name: error.name, kind: error.kind, message: error.message };
  }
}

const api = { allow: (addresses: string[]) => allowServerOrigins(addresses), sync, listingError };

declare global {
  var __pernokaWebDavSync: typeof api | undefined;
}

globalThis.__pernokaWebDavSync = api;
