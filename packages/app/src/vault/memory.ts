/**
 * A whole vault in memory: the storage of a vault without a folder, and the
 * test bed of every store. Paths are normalised, never checked.
 */
import { ancestorPaths, baseNameOf, normalizeVaultPath, parentPathOf } from './paths';
import type { VaultEntry, VaultStat, VaultStorage } from './storage';
import { utf8Encode } from './bytes';

export interface MemoryFileRecord {
  data: Uint8Array;
  mtime: number;
}

export interface MemoryVaultStats {
  reads: number;
  writes: number;
  renames: number;
  removes: number;
}

export interface MemoryVaultStorageOptions {
  /** The clock in milliseconds; the current time by default. */
  now?: () => number;
  /** Initial files: path to text (stored as UTF-8) or bytes. */
  files?: Record<string, string | Uint8Array>;
}

interface Listing {
  key: string;
  children: Map<string, Map<string, boolean>>;
  sorted: Map<string, [string, boolean][]>;
}

const lenientDecoder = new TextDecoder('utf-8', { ignoreBOM: true });
const ruCollator = new Intl.Collator('ru');

export class MemoryVaultStorage implements VaultStorage {
  readonly files = new Map<string, MemoryFileRecord>();
  readonly dirs = new Set<string>();
  readonly now: () => number;
  readonly stats: MemoryVaultStats = { reads: 0, writes: 0, renames: 0, removes: 0 };
  /** Bumped by every change of the set of paths; the cached listing belongs to one generation. */
  private generation = 0;
  /** Bumped by every change at all, contents included (`changeCount`). */
  private changes = 0;
  private listing: Listing | null = null;
  /** Every write to this path fails. */
  failWriteAt: string | null = null;
  /** Writes succeed this many times, then every later write fails. */
  failWriteAfter: number | null = null;
  /** Writes succeed this many times, then one write fails and the injection clears. */
  failWriteOnce: number | null = null;

  constructor(options: MemoryVaultStorageOptions = {}) {
    this.now = options.now ?? (() => Date.now());
    for (const [path, content] of Object.entries(options.files ?? {})) {
      this.writeSync(path, typeof content === 'string' ? utf8Encode(content) : content);
    }
  }

  get changeCount(): number {
    return this.changes;
  }

  get fileCount(): number {
    return this.files.size;
  }

  nameOf(path: string): string {
    return baseNameOf(path);
  }

  /** Stores a copy of the bytes, with the file's folders, without counting or failure injection. */
  writeSync(path: string, data: Uint8Array): void {
    const normal = normalizeVaultPath(path);
    if (normal === '') throw new Error('MemoryVaultStorage: пустой путь');
    this.addAncestors(parentPathOf(normal));
    if (!this.files.has(normal)) this.generation++;
    this.changes++;
    this.files.set(normal, { data: data.slice(), mtime: this.now() });
  }

  async read(path: string): Promise<Uint8Array | null> {
    this.stats.reads++;
    const record = this.files.get(normalizeVaultPath(path));
    return record ? record.data.slice() : null;
  }

  async write(path: string, data: Uint8Array): Promise<void> {
    const normal = normalizeVaultPath(path);
    if (this.failWriteAt !== null && normalizeVaultPath(this.failWriteAt) === normal) {
      throw new Error(`MemoryVaultStorage: инъекция сбоя записи ${normal}`);
    }
    if (this.failWriteOnce !== null) {
      this.failWriteOnce--;
      if (this.failWriteOnce < 0) {
        this.failWriteOnce = null;
        throw new Error('MemoryVaultStorage: инъекция единичного сбоя записи');
      }
    }
    if (this.failWriteAfter !== null) {
      this.failWriteAfter--;
      if (this.failWriteAfter < 0) throw new Error('MemoryVaultStorage: инъекция сбоя записи');
    }
    this.stats.writes++;
    this.writeSync(normal, data);
  }

  async remove(path: string): Promise<void> {
    this.stats.removes++;
    this.generation++;
    this.changes++;
    const normal = normalizeVaultPath(path);
    if (this.files.delete(normal)) return;
    if (normal === '') return;
    const prefix = `${normal}/`;
    this.dirs.delete(normal);
    for (const key of [...this.files.keys()]) if (key.startsWith(prefix)) this.files.delete(key);
    for (const key of [...this.dirs]) if (key.startsWith(prefix)) this.dirs.delete(key);
  }

  async rename(from: string, to: string): Promise<void> {
    this.stats.renames++;
    this.generation++;
    this.changes++;
    const source = normalizeVaultPath(from);
    const target = normalizeVaultPath(to);
    const file = this.files.get(source);
    if (file) {
      if (target === '') throw new Error('MemoryVaultStorage: пустой путь');
      this.files.delete(source);
      this.files.set(target, file);
      this.addAncestors(parentPathOf(target));
      return;
    }
    if (source === '' || !this.dirs.has(source)) {
      throw new Error(`MemoryVaultStorage: нет такого пути ${source}`);
    }
    if (target === '') throw new Error('MemoryVaultStorage: пустой путь');
    if (source === target) {
      this.addAncestors(target);
      return;
    }
    const prefix = `${source}/`;
    const movedFiles: [string, MemoryFileRecord][] = [];
    for (const [key, record] of this.files) {
      if (key.startsWith(prefix)) movedFiles.push([target + key.slice(source.length), record]);
    }
    const movedDirs: string[] = [target];
    for (const key of this.dirs) {
      if (key.startsWith(prefix)) movedDirs.push(target + key.slice(source.length));
    }
    for (const key of [...this.files.keys()]) if (key.startsWith(prefix)) this.files.delete(key);
    for (const key of [...this.dirs]) if (key === source || key.startsWith(prefix)) this.dirs.delete(key);
    for (const [key, record] of movedFiles) this.files.set(key, record);
    for (const key of movedDirs) this.dirs.add(key);
    this.addAncestors(target);
  }

  async list(folder: string): Promise<VaultEntry[]> {
    const normal = normalizeVaultPath(folder);
    const prefix = normal === '' ? '' : `${normal}/`;
    const listing = this.currentListing();
    let sorted = listing.sorted.get(normal);
    if (sorted === undefined) {
      sorted = [...(listing.children.get(normal) ?? new Map<string, boolean>()).entries()].sort(([a], [b]) =>
        ruCollator.compare(a, b),
      );
      listing.sorted.set(normal, sorted);
    }
    return sorted.map(([name, isDirectory]) => {
      const path = prefix + name;
      const file = isDirectory ? undefined : this.files.get(path);
      return file === undefined ? { path, name, isDirectory } : { path, name, isDirectory, stat: { size: file.data.length, mtime: file.mtime } };
    });
  }

  /**
   * Every folder's children, made in one pass over the files and folders and kept until the next
   * change: listing a whole vault folder by folder then costs one pass, not one pass per folder.
   */
  private currentListing(): Listing {
    const key = `${this.generation}:${this.files.size}:${this.dirs.size}`;
    if (this.listing !== null && this.listing.key === key) return this.listing;
    const children = new Map<string, Map<string, boolean>>();
    const visit = (path: string, isDirectory: boolean) => {
      let parent = '';
      let start = 0;
      for (;;) {
        const slash = path.indexOf('/', start);
        const name = path.slice(start, slash < 0 ? path.length : slash);
        let names = children.get(parent);
        if (names === undefined) {
          names = new Map();
          children.set(parent, names);
        }
        if (!names.has(name)) names.set(name, isDirectory || slash >= 0);
        if (slash < 0) return;
        parent = path.slice(0, slash);
        start = slash + 1;
      }
    };
    for (const path of this.files.keys()) if (path !== '') visit(path, false);
    for (const path of this.dirs) if (path !== '') visit(path, true);
    this.listing = { key, children, sorted: new Map() };
    return this.listing;
  }

  async stat(path: string): Promise<VaultStat | null> {
    const normal = normalizeVaultPath(path);
    const file = this.files.get(normal);
    if (file) return { size: file.data.length, mtime: file.mtime };
    if (this.dirs.has(normal)) return { size: 0, mtime: 0 };
    return null;
  }

  async mkdir(path: string): Promise<void> {
    this.addAncestors(normalizeVaultPath(path));
  }

  /** Every file as text, in the default locale's path order. */
  snapshot(): Record<string, string> {
    const out: Record<string, string> = {};
    for (const path of [...this.files.keys()].sort((a, b) => a.localeCompare(b))) {
      out[path] = lenientDecoder.decode(this.files.get(path)!.data);
    }
    return out;
  }

  /** The file paths in code-unit order. */
  paths(): string[] {
    return [...this.files.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  }

  /** Whether any file, read as UTF-8, contains the text. */
  containsPlaintext(text: string): boolean {
    for (const record of this.files.values()) {
      if (lenientDecoder.decode(record.data).includes(text)) return true;
    }
    return false;
  }

  /** A copy with the same clock, files and folders; counters and injected failures start afresh. */
  clone(): MemoryVaultStorage {
    const copy = new MemoryVaultStorage({ now: this.now });
    for (const [path, record] of this.files) copy.files.set(path, { data: record.data.slice(), mtime: record.mtime });
    for (const dir of this.dirs) copy.dirs.add(dir);
    return copy;
  }

  private addAncestors(folder: string): void {
    for (const path of ancestorPaths(folder)) {
      if (this.dirs.has(path)) continue;
      this.dirs.add(path);
      this.generation++;
      this.changes++;
    }
  }
}
