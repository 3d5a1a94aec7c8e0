/**
 * The host's key-value store facility: files below the app data folder, values kept as JSON (so a
 * stored value comes back as a copy, and an absent key differs from a stored null). The real host
 * writes the file 300 ms after the last change; the fake keeps everything in memory.
 */
import { HostFailure } from './wire';

export interface StoreChangeEvent {
  path: string;
  key: string;
  value: unknown;
  exists: boolean;
}

export class FakeStores {
  private readonly files = new Map<string, Map<string, string>>();
  private readonly rids = new Map<number, string>();
  private nextRid = 1;

  constructor(private readonly changed: (event: StoreChangeEvent) => void) {}

  private file(path: string): Map<string, string> {
    let file = this.files.get(path);
    if (!file) {
      file = new Map();
      this.files.set(path, file);
    }
    return file;
  }

  private byRid(rid: number): [string, Map<string, string>] {
    const path = this.rids.get(rid);
    if (path === undefined) throw new HostFailure('хранилище не загружено');
    return [path, this.file(path)];
  }

  /** A plain file name in the app data folder; anything with a folder in it is refused. */
  load(path: string): number {
    if (path === '' || path === '.' || path === '..' || path.includes('/') || path.includes('\0')) {
      throw new HostFailure(`недопустимое имя хранилища: ${path}`);
    }
    for (const [rid, known] of this.rids) if (known === path) return rid;
    const rid = this.nextRid++;
    this.rids.set(rid, path);
    this.file(path);
    return rid;
  }

  get(rid: number, key: string): [unknown, boolean] {
    const [, file] = this.byRid(rid);
    const json = file.get(key);
    return json === undefined ? [null, false] : [JSON.parse(json), true];
  }

  set(rid: number, key: string, value: unknown): void {
    const [path, file] = this.byRid(rid);
    const json = JSON.stringify(value ?? null);
    file.set(key, json);
    this.changed({ path, key, value: JSON.parse(json), exists: true });
  }

  delete(rid: number, key: string): boolean {
    const [path, file] = this.byRid(rid);
    const existed = file.delete(key);
    if (existed) this.changed({ path, key, value: null, exists: false });
    return existed;
  }

  has(rid: number, key: string): boolean {
    return this.byRid(rid)[1].has(key);
  }

  entries(rid: number): [string, unknown][] {
    return [...this.byRid(rid)[1]].map(([key, json]) => [key, JSON.parse(json)]);
  }

  keys(rid: number): string[] {
    return [...this.byRid(rid)[1].keys()];
  }

  // ---- for tests ----

  /** The whole content of a store file as a plain object. */
  contents(path: string): Record<string, unknown> {
    const out: Record<string, unknown> = {};
    for (const [key, json] of this.file(path)) out[key] = JSON.parse(json);
    return out;
  }

  /** Puts values into a store file as if an earlier run had left them there (no change events). */
  seed(path: string, values: Record<string, unknown>): void {
    const file = this.file(path);
    for (const [key, value] of Object.entries(values)) file.set(key, JSON.stringify(value ?? null));
  }
}
