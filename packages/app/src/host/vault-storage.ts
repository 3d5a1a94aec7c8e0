/**
 * The vault over the desktop host: reads, listings, renames and removals go through the file-system
 * facility inside the roots the host granted; every write goes through the host's `vault_write_atomic`.
 *
 * Paths are joined with "/" whatever the root looks like: on this host a folder name may hold a
 * backslash, so a backslash in the root says nothing about the separator.
 */
import { invoke, invokeRaw } from './bridge';
import * as fs from './facilities/fs';
import { checkVaultPath } from '../vault/paths';
import type { VaultEntry, VaultStat, VaultStorage } from '../vault/storage';

export const VAULT_PATH_HEADER = 'x-vault-path';
/** Names the root of a write when it is not the vault's own (the sync copy's second root). */
export const VAULT_ROOT_HEADER = 'x-vault-root';

export interface DesktopVaultStorageOptions {
  /**
   * The root is a second root the host granted beside the vault (the sync copy's folder): writes
   * name it in "x-vault-root", so they land below it and not below the vault.
   */
  secondRoot?: boolean;
}

/** True unless the facility says the path is gone; a failing check counts as "still there". */
async function stillThere(path: string): Promise<boolean> {
  return fs.exists(path).catch(() => true);
}

export class DesktopVaultStorage implements VaultStorage {
  readonly separator = '/';

  constructor(
    /** The root as the host answered it; fixed for the object's life. */
    readonly root: string,
    private readonly options: DesktopVaultStorageOptions = {},
  ) {}

  /** The host path of a vault path; throws the page's refusal texts for a path the rules refuse. */
  absolute(path: string): string {
    const segments = checkVaultPath(path);
    const base = this.root.endsWith(this.separator) ? this.root.slice(0, -1) : this.root;
    return [base, ...segments].join(this.separator);
  }

  async read(path: string): Promise<Uint8Array | null> {
    const full = this.absolute(path);
    try {
      return await fs.readFile(full);
    } catch (err) {
      if (await stillThere(full)) throw err;
      return null;
    }
  }

  async write(path: string, data: Uint8Array): Promise<void> {
    // The host checks the path again before it writes; refusing here keeps a bad path off the wire.
    checkVaultPath(path);
    const headers: Record<string, string> = { [VAULT_PATH_HEADER]: path };
    if (this.options.secondRoot) headers[VAULT_ROOT_HEADER] = this.root;
    await invokeRaw('vault_write_atomic', data, headers);
  }

  async remove(path: string): Promise<void> {
    const full = this.absolute(path);
    try {
      await fs.remove(full, { recursive: true });
    } catch (err) {
      if (await stillThere(full)) throw err;
    }
  }

  async rename(from: string, to: string): Promise<void> {
    const source = this.absolute(from);
    const target = this.absolute(to);
    const slash = to.lastIndexOf('/');
    if (slash > 0) await this.mkdir(to.slice(0, slash));
    await fs.rename(source, target);
  }

  async list(folder: string): Promise<VaultEntry[]> {
    const full = folder === '' ? this.root : this.absolute(folder);
    let entries: fs.DirEntry[];
    try {
      entries = await fs.readDir(full);
    } catch (err) {
      if (await stillThere(full)) throw err;
      return [];
    }
    return entries.map((entry) => ({
      path: folder === '' ? entry.name : `${folder}/${entry.name}`,
      name: entry.name,
      isDirectory: entry.isDirectory,
    }));
  }

  async stat(path: string): Promise<VaultStat | null> {
    const full = this.absolute(path);
    let status: fs.FileStatus;
    try {
      status = await fs.stat(full);
    } catch (err) {
      if (await stillThere(full)) throw err;
      return null;
    }
    return {
      // A folder's size on disk is the file system's bookkeeping, not content: it reads as 0.
      size: status.isDirectory ? 0 : status.size,
      mtime: typeof status.mtime === 'number' ? status.mtime : 0,
    };
  }

  async mkdir(path: string): Promise<void> {
    const full = this.absolute(path);
    if (!(await fs.exists(full))) await fs.mkdir(full, { recursive: true });
  }
}

/** Makes the folder the vault (the host canonicalises and grants it); answers its storage. */
export async function openVaultFolder(path: string): Promise<DesktopVaultStorage> {
  const root = await invoke<string>('vault_open', { path });
  return new DesktopVaultStorage(root);
}

/** The vault root the host holds, or null when no vault is open. */
export async function queryVaultRoot(): Promise<string | null> {
  const root = await invoke<unknown>('vault_root');
  return typeof root === 'string' ? root : null;
}
