/** Object URLs of vault files for the editor's preview, read once and revoked when dropped. */
import type { VaultStorage } from '../../vault';
import { mimeTypeOf } from './names';

function keyOf(target: string): string {
  const hash = target.indexOf('#');
  const beforeHash = hash < 0 ? target : target.slice(0, hash);
  const query = beforeHash.indexOf('?');
  return query < 0 ? beforeHash : beforeHash.slice(0, query);
}

/**
 * The vault path of `target` read from `folder` (a note's folder), or null when it leaves the
 * vault or is the same as read from the vault's root.
 */
export function pathFromFolder(folder: string, target: string): string | null {
  if (folder === '' || target.startsWith('/')) return null;
  const parts: string[] = [];
  for (const part of `${folder}/${target}`.split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') {
      if (parts.length === 0) return null;
      parts.pop();
    } else parts.push(part);
  }
  const path = parts.join('/');
  return path === '' || path === target ? null : path;
}

export class AttachmentUrlCache {
  readonly urls = new Map<string, string>();
  readonly bytes = new Map<string, number>();
  readonly loading = new Set<string>();
  /** Paths read and not found, so that a note-relative reading is tried instead. */
  readonly missing = new Set<string>();
  storage: VaultStorage | null = null;
  /** Raised by `clear`: a read that started before it brings no URL in after it. */
  private generation = 0;

  constructor(readonly onReady: () => void) {}

  attach(storage: VaultStorage | null): void {
    if (storage === this.storage) return;
    this.storage = storage;
    this.clear();
  }

  /**
   * The URL of a vault file, or null while it loads or when there is none. With the note's folder,
   * a path not found from the vault's root is read from that folder.
   */
  resolve(target: string, folder = ''): string | null {
    const key = this.keyIn(target, folder);
    if (key === '') return null;
    const url = this.urls.get(key);
    if (url !== undefined) return url;
    if (!this.loading.has(key) && !this.missing.has(key)) void this.load(key);
    return null;
  }

  size(target: string, folder = ''): number | null {
    return this.bytes.get(this.keyIn(target, folder)) ?? null;
  }

  private keyIn(target: string, folder: string): string {
    const key = keyOf(target);
    if (!this.missing.has(key)) return key;
    return pathFromFolder(folder, key) ?? key;
  }

  forget(target: string): void {
    const key = keyOf(target);
    const url = this.urls.get(key);
    if (url !== undefined) URL.revokeObjectURL(url);
    this.urls.delete(key);
    this.bytes.delete(key);
    this.loading.delete(key);
    this.missing.delete(key);
  }

  async load(path: string): Promise<void> {
    const storage = this.storage;
    if (storage === null) return;
    const generation = this.generation;
    this.loading.add(path);
    try {
      const data = await storage.read(path);
      // Forgotten, cleared or moved to another vault while reading: the answer belongs to nobody.
      if (generation !== this.generation || !this.loading.has(path)) return;
      if (data === null) {
        this.missing.add(path);
        this.onReady();
        return;
      }
      const url = URL.createObjectURL(new Blob([data.slice()], { type: mimeTypeOf(path) }));
      const old = this.urls.get(path);
      if (old !== undefined) URL.revokeObjectURL(old);
      this.urls.set(path, url);
      this.bytes.set(path, data.length);
      this.onReady();
    } catch {
      // The preview shows no image, unless the note's folder has it.
      if (generation === this.generation && this.loading.has(path)) {
        this.missing.add(path);
        this.onReady();
      }
    } finally {
      if (generation === this.generation) this.loading.delete(path);
    }
  }

  clear(): void {
    this.generation++;
    for (const url of this.urls.values()) URL.revokeObjectURL(url);
    this.urls.clear();
    this.bytes.clear();
    this.loading.clear();
    this.missing.clear();
  }
}
