/** Object URLs of vault files for the editor's preview, read once and revoked when dropped. */
import type { VaultStorage } from '../../vault';
import { mimeTypeOf } from './names';

function keyOf(target: string): string {
  const hash = target.indexOf('#');
  const beforeHash = hash < 0 ? target : target.slice(0, hash);
  const query = beforeHash.indexOf('?');
  return query < 0 ? beforeHash : beforeHash.slice(0, query);
}

export class AttachmentUrlCache {
  readonly urls = new Map<string, string>();
  readonly bytes = new Map<string, number>();
  readonly loading = new Set<string>();
  storage: VaultStorage | null = null;
  /** Raised by `clear`: a read that started before it brings no URL in after it. */
  private generation = 0;

  constructor(readonly onReady: () => void) {}

  attach(storage: VaultStorage | null): void {
    if (storage === this.storage) return;
    this.storage = storage;
    this.clear();
  }

  resolve(target: string): string | null {
    const key = keyOf(target);
    if (key === '') return null;
    const url = this.urls.get(key);
    if (url !== undefined) return url;
    if (!this.loading.has(key)) void this.load(key);
    return null;
  }

  size(target: string): number | null {
    return this.bytes.get(keyOf(target)) ?? null;
  }

  forget(target: string): void {
    const key = keyOf(target);
    const url = this.urls.get(key);
    if (url !== undefined) URL.revokeObjectURL(url);
    this.urls.delete(key);
    this.bytes.delete(key);
    this.loading.delete(key);
  }

  async load(path: string): Promise<void> {
    const storage = this.storage;
    if (storage === null) return;
    const generation = this.generation;
    this.loading.add(path);
    try {
      const data = await storage.read(path);
      // Forgotten, cleared or moved to another vault while reading: the answer belongs to nobody.
      if (data === null || generation !== this.generation || !this.loading.has(path)) return;
      const url = URL.createObjectURL(new Blob([data.slice()], { type: mimeTypeOf(path) }));
      const old = this.urls.get(path);
      if (old !== undefined) URL.revokeObjectURL(old);
      this.urls.set(path, url);
      this.bytes.set(path, data.length);
      this.onReady();
    } catch {
      // The preview shows no image.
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
  }
}
