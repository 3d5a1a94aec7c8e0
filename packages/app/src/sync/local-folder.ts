/**
 * The folder target: a folder on this device, reached through a storage of its own (never the
 * vault's). Its etags are the modification time and the size, each in base 36, joined by "-".
 */
import { CRDT_FOLDER, SERVICE_FOLDER, normalizeVaultPath, writeAtomic, type VaultStat, type VaultStorage } from '../vault';
import { PreconditionFailed, type RemoteEntry, type RemoteFile, type SyncBackend } from './backend';

export const LOCAL_FOLDER_TITLE = 'Локальная папка';

export interface LocalFolderOptions {
  title?: string;
  origin?: string;
  /** CRDT logs are listed too; always so in this program. */
  includeCrdt?: boolean;
}

/** "{mtime base 36}-{size base 36}". */
export function folderEtag(stat: VaultStat): string {
  return `${Math.max(0, Math.trunc(stat.mtime)).toString(36)}-${Math.max(0, stat.size).toString(36)}`;
}

export class LocalFolderBackend implements SyncBackend {
  readonly id = 'local';
  readonly title: string;
  readonly origin: string;
  private readonly includeCrdt: boolean;

  constructor(
    readonly storage: VaultStorage,
    options: LocalFolderOptions = {},
  ) {
    this.title = options.title ?? LOCAL_FOLDER_TITLE;
    this.origin = options.origin ?? this.title;
    this.includeCrdt = options.includeCrdt ?? true;
  }

  async list(): Promise<RemoteEntry[]> {
    const out: RemoteEntry[] = [];
    await this.walk('', out);
    return out;
  }

  /** A folder is entered outside the service folder, and on the way into and inside its "crdt" folder. */
  private entered(folder: string): boolean {
    const lower = folder.toLowerCase();
    if (lower !== SERVICE_FOLDER && !lower.startsWith(`${SERVICE_FOLDER}/`)) return true;
    if (!this.includeCrdt) return false;
    return lower === SERVICE_FOLDER || lower === CRDT_FOLDER || lower.startsWith(`${CRDT_FOLDER}/`);
  }

  /** Inside the service folder only files in its "crdt" folder are listed. */
  private listed(path: string): boolean {
    const lower = path.toLowerCase();
    if (lower !== SERVICE_FOLDER && !lower.startsWith(`${SERVICE_FOLDER}/`)) return true;
    return this.includeCrdt && lower.startsWith(`${CRDT_FOLDER}/`);
  }

  private async walk(folder: string, out: RemoteEntry[]): Promise<void> {
    let children;
    try {
      children = await this.storage.list(folder);
    } catch {
      return;
    }
    for (const child of children) {
      const path = normalizeVaultPath(child.path);
      if (child.isDirectory) {
        if (this.entered(path)) await this.walk(path, out);
        continue;
      }
      if (!this.listed(path)) continue;
      let stat: VaultStat | null;
      try {
        stat = await this.storage.stat(path);
      } catch {
        continue;
      }
      if (stat === null) continue;
      out.push({ path, etag: folderEtag(stat), mtime: stat.mtime, size: stat.size });
    }
  }

  async get(path: string): Promise<RemoteFile | null> {
    const normal = normalizeVaultPath(path);
    const data = await this.storage.read(normal);
    if (data === null) return null;
    const stat = await this.storage.stat(normal).catch(() => null);
    return { data, etag: folderEtag(stat ?? { mtime: 0, size: data.length }) };
  }

  async put(path: string, data: Uint8Array, ifMatch?: string): Promise<{ etag: string }> {
    const normal = normalizeVaultPath(path);
    if (ifMatch !== undefined) {
      const stat = await this.storage.stat(normal);
      const current = stat === null ? '' : folderEtag(stat);
      if (current !== '' && current !== ifMatch) throw new PreconditionFailed(normal, current);
    }
    await writeAtomic(this.storage, normal, data);
    const written = await this.storage.stat(normal).catch(() => null);
    return { etag: folderEtag(written ?? { mtime: 0, size: data.length }) };
  }

  async remove(path: string): Promise<void> {
    try {
      await this.storage.remove(normalizeVaultPath(path));
    } catch {
      // Removing is best effort: a file left behind is pushed again or removed by the next run.
    }
  }
}
