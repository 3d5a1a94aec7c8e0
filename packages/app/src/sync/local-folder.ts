/**
 * The folder target: a folder on this device, reached through a storage of its own (never the
 * vault's). A file's etag is its size and a 64-bit hash of its bytes, so every version has its own
 * (a time and a size repeat when two writes fall into one millisecond); a write compares and writes
 * under the folder's lock, which every device syncing with the folder shares. A folder that cannot
 * be reached at all fails the listing; a remove that fails fails (neither is read as success).
 */
import {
  CRDT_FOLDER,
  SERVICE_FOLDER,
  fnv1a32,
  normalizeVaultPath,
  writeAtomic,
  type VaultEntry,
  type VaultStat,
  type VaultStorage,
} from '../vault';
import { errorTextsFor } from '../i18n';
import {
  NEW_FILE,
  PreconditionFailed,
  SyncError,
  partialListing,
  type Listing,
  type PutResult,
  type RemoteEntry,
  type RemoteFile,
  type SyncBackend,
} from './backend';
import { FolderLock } from './folder-lock';

export const LOCAL_FOLDER_TITLE = 'Локальная папка';

export interface LocalFolderOptions {
  title?: string;
  origin?: string;
  /** CRDT logs are listed too; always so in this program. */
  includeCrdt?: boolean;
  /** The clock the folder's modification times are compared with. */
  now?: () => number;
  /** "ru" or "en": the text of a folder that cannot be reached. */
  locale?: string;
}

/** "{size base 36}-{FNV-1a forward}{FNV-1a backward}": the etag of a folder file's bytes. */
export function contentEtag(bytes: Uint8Array): string {
  let back = 2166136261;
  for (let i = bytes.length - 1; i >= 0; i--) {
    back ^= bytes[i];
    back = Math.imul(back, 16777619);
  }
  const hex = (n: number) => (n >>> 0).toString(16).padStart(8, '0');
  return `${bytes.length.toString(36)}-${hex(fnv1a32(bytes))}${hex(back)}`;
}

/**
 * A hash is taken again unless the file's time and size are unchanged and the time lay this far
 * behind the clock when the hash was taken: a write after that gets a later time.
 */
const SETTLED_MS = 2000;
const READ_BATCH = 200;

interface KnownHash {
  mtime: number;
  size: number;
  etag: string;
  takenAt: number;
}

export class LocalFolderBackend implements SyncBackend {
  readonly id = 'local';
  readonly title: string;
  readonly origin: string;
  private readonly includeCrdt: boolean;
  private readonly now: () => number;
  private readonly lock: FolderLock;
  private readonly hashes = new Map<string, KnownHash>();
  private readonly locale: string;

  constructor(
    readonly storage: VaultStorage,
    options: LocalFolderOptions = {},
  ) {
    this.title = options.title ?? LOCAL_FOLDER_TITLE;
    this.origin = options.origin ?? this.title;
    this.includeCrdt = options.includeCrdt ?? true;
    this.now = options.now ?? (() => Date.now());
    this.locale = options.locale ?? 'ru';
    this.lock = new FolderLock(storage, this.now);
  }

  /**
   * Every file with its etag; a folder or file that could not be read makes the listing partial.
   * A folder whose root cannot be listed (unmounted, removed, no permission) is unreachable: the
   * run ends there, instead of reading every file as gone.
   */
  async list(): Promise<Listing> {
    this.storage.forgetListing?.();
    let top;
    try {
      top = await this.storage.list('');
    } catch {
      throw new SyncError(errorTextsFor(this.locale).errors.syncFolderUnavailable, 'unreachable');
    }
    const found: { path: string; stat: VaultStat }[] = [];
    const complete = await this.walk('', found, top);
    const out: RemoteEntry[] = [];
    const unknown: { path: string; stat: VaultStat }[] = [];
    for (const file of found) {
      const known = this.hashes.get(file.path);
      if (known !== undefined && known.mtime === file.stat.mtime && known.size === file.stat.size && known.mtime < known.takenAt - SETTLED_MS) {
        out.push({ path: file.path, etag: known.etag, mtime: file.stat.mtime, size: file.stat.size });
      } else unknown.push(file);
    }
    let missing = false;
    for (let i = 0; i < unknown.length; i += READ_BATCH) {
      const batch = unknown.slice(i, i + READ_BATCH);
      const paths = batch.map((file) => file.path);
      let read: (Uint8Array | null)[];
      try {
        read = this.storage.readMany !== undefined ? await this.storage.readMany(paths) : await Promise.all(paths.map((path) => this.storage.read(path)));
      } catch {
        missing = true;
        continue;
      }
      batch.forEach((file, index) => {
        const bytes = read[index];
        if (bytes === null) return;
        const etag = this.learn(file.path, bytes, file.stat.size === bytes.length ? file.stat : { mtime: -1, size: bytes.length });
        out.push({ path: file.path, etag, mtime: file.stat.mtime, size: bytes.length });
      });
    }
    return complete && !missing ? out : partialListing(out);
  }

  /** The etag of the bytes, remembered with the time and size the file had when they were read. */
  private learn(path: string, bytes: Uint8Array, stat: VaultStat): string {
    const etag = contentEtag(bytes);
    this.hashes.set(path, { mtime: stat.mtime, size: stat.size, etag, takenAt: this.now() });
    return etag;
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

  /** False when something on the way could not be listed or examined. */
  private async walk(folder: string, out: { path: string; stat: VaultStat }[], listed?: VaultEntry[]): Promise<boolean> {
    let children = listed;
    try {
      children ??= await this.storage.list(folder);
    } catch {
      return false;
    }
    let complete = true;
    for (const child of children) {
      const path = normalizeVaultPath(child.path);
      if (child.isDirectory) {
        if (this.entered(path) && !(await this.walk(path, out))) complete = false;
        continue;
      }
      if (!this.listed(path)) continue;
      let stat: VaultStat | null;
      try {
        stat = await this.storage.stat(path);
      } catch {
        complete = false;
        continue;
      }
      if (stat !== null) out.push({ path, stat });
    }
    return complete;
  }

  async get(path: string): Promise<RemoteFile | null> {
    const normal = normalizeVaultPath(path);
    const data = await this.storage.read(normal);
    return data === null ? null : { data, etag: contentEtag(data) };
  }

  /**
   * Compares and writes under the folder's lock. An expected etag of a file that is gone is no
   * disagreement (the file is written); `NEW_FILE` refuses any file present.
   */
  async put(path: string, data: Uint8Array, ifMatch?: string): Promise<PutResult> {
    const normal = normalizeVaultPath(path);
    return this.lock.run(async () => {
      if (ifMatch !== undefined && ifMatch !== '') {
        this.storage.forgetListing?.();
        const current = await this.storage.read(normal);
        const etag = current === null ? '' : contentEtag(current);
        if (current !== null && (ifMatch === NEW_FILE || etag !== ifMatch)) throw new PreconditionFailed(normal, etag);
      }
      await writeAtomic(this.storage, normal, data);
      this.hashes.delete(normal);
      return { etag: contentEtag(data) };
    });
  }

  /** Removing an absent file is no failure; any other failure is the caller's (the path stays queued). */
  async remove(path: string): Promise<void> {
    const normal = normalizeVaultPath(path);
    this.hashes.delete(normal);
    await this.lock.run(() => this.storage.remove(normal));
  }
}
