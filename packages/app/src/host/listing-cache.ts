/**
 * What the desktop storage remembers of the vault between calls: one listing of the whole tree
 * (kind, size and time of every file and folder), kept up to date with the changes the storage makes
 * itself. A path it cannot vouch for (one below a link, a stat it does not know) is asked of the host.
 */
import type { VaultEntry, VaultStat } from '../vault/storage';

/** One entry of the host's tree listing, its path relative to the listed folder. */
export interface TreeEntry {
  path: string;
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: number | null;
}

interface CachedNode {
  isDirectory: boolean;
  isSymlink: boolean;
  /** The stat as `stat` answers it; null when the host must be asked (a link, a changed file). */
  stat: VaultStat | null;
}

/** What the cache knows of a path. */
export type Lookup =
  | { kind: 'absent' }
  | { kind: 'unknown' }
  | { kind: 'present'; isDirectory: boolean; stat: VaultStat | null };

const ABSENT: Lookup = { kind: 'absent' };
const UNKNOWN: Lookup = { kind: 'unknown' };

function parentOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? '' : path.slice(0, slash);
}

function nameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

function isBelow(path: string, folder: string): boolean {
  return path.startsWith(`${folder}/`);
}

export class ListingCache {
  /** Every path below the root ("/"-joined, relative); the root itself is "". */
  private readonly nodes = new Map<string, CachedNode>();
  /** Names below each folder, in the host's order. */
  private readonly children = new Map<string, Set<string>>();

  constructor(entries: readonly TreeEntry[]) {
    this.children.set('', new Set());
    for (const entry of entries) {
      if (typeof entry.path !== 'string' || entry.path === '') continue;
      const isDirectory = entry.isDirectory === true && entry.isSymlink !== true;
      const mtime = typeof entry.mtime === 'number' ? entry.mtime : 0;
      const stat = entry.isSymlink === true ? null : { size: isDirectory ? 0 : entry.size, mtime };
      this.put(entry.path, { isDirectory, isSymlink: entry.isSymlink === true, stat });
    }
  }

  private put(path: string, node: CachedNode): void {
    const parent = parentOf(path);
    if (parent !== '' && !this.nodes.has(parent)) this.put(parent, { isDirectory: true, isSymlink: false, stat: null });
    this.nodes.set(path, node);
    let names = this.children.get(parent);
    if (names === undefined) this.children.set(parent, (names = new Set()));
    names.add(nameOf(path));
    if (node.isDirectory && !this.children.has(path)) this.children.set(path, new Set());
  }

  /** Whether some folder above the path is a link: the listing does not follow links. */
  private belowLink(path: string): boolean {
    for (let at = parentOf(path); at !== ''; at = parentOf(at)) {
      const node = this.nodes.get(at);
      if (node === undefined) return false;
      if (node.isSymlink) return true;
    }
    return false;
  }

  lookup(path: string): Lookup {
    if (path === '') return { kind: 'present', isDirectory: true, stat: null };
    if (this.belowLink(path)) return UNKNOWN;
    const node = this.nodes.get(path);
    if (node === undefined) return ABSENT;
    if (node.isSymlink) return UNKNOWN;
    return { kind: 'present', isDirectory: node.isDirectory, stat: node.stat };
  }

  /** The folder's direct children, or null when the host must be asked (a link, a file). */
  list(folder: string): VaultEntry[] | null {
    const found = this.lookup(folder);
    if (found.kind === 'absent') return [];
    if (found.kind === 'unknown' || !found.isDirectory) return null;
    const out: VaultEntry[] = [];
    for (const name of this.children.get(folder) ?? []) {
      const path = folder === '' ? name : `${folder}/${name}`;
      const node = this.nodes.get(path);
      const stat = node === undefined || node.isDirectory || node.stat === null ? undefined : { ...node.stat };
      out.push(stat === undefined ? { path, name, isDirectory: node?.isDirectory === true } : { path, name, isDirectory: false, stat });
    }
    return out;
  }

  /** A stat the host answered. */
  learn(path: string, stat: VaultStat): void {
    const node = this.nodes.get(path);
    if (node !== undefined && !node.isSymlink) node.stat = stat;
  }

  /** A folder's contents changed: its own time is the host's to tell. */
  private touch(folder: string): void {
    const node = this.nodes.get(folder);
    if (node !== undefined) node.stat = null;
  }

  /** A file was written: it and its folders exist; its stat is the one the write answered, else asked of the host. */
  wrote(path: string, stat: VaultStat | null = null): void {
    this.madeFolder(parentOf(path));
    const node = this.nodes.get(path);
    if (node === undefined) this.put(path, { isDirectory: false, isSymlink: false, stat });
    else {
      node.isDirectory = false;
      node.isSymlink = false;
      node.stat = stat;
    }
    this.touch(parentOf(path));
  }

  /** The folder and its ancestors exist. */
  madeFolder(folder: string): void {
    if (folder === '' || this.nodes.get(folder)?.isDirectory === true) return;
    this.put(folder, { isDirectory: true, isSymlink: false, stat: null });
    this.touch(parentOf(folder));
  }

  /** The path and everything below it are gone. */
  removed(path: string): void {
    const node = this.nodes.get(path);
    if (path === '' || node === undefined) return;
    if (node.isDirectory) this.dropBelow(path);
    this.nodes.delete(path);
    this.children.get(parentOf(path))?.delete(nameOf(path));
    this.touch(parentOf(path));
  }

  private dropBelow(path: string): void {
    for (const key of [...this.nodes.keys()]) if (key === path || isBelow(key, path)) this.nodes.delete(key);
    for (const key of [...this.children.keys()]) if (key === path || isBelow(key, path)) this.children.delete(key);
  }

  /** The path (and, for a folder, everything below it) moved; a rename keeps sizes and times. */
  renamed(from: string, to: string): void {
    const source = this.nodes.get(from);
    const moved: [string, CachedNode][] = source === undefined ? [] : [[to, source]];
    if (source?.isDirectory === true) {
      for (const [key, node] of this.nodes) if (isBelow(key, from)) moved.push([to + key.slice(from.length), node]);
    }
    this.removed(from);
    this.removed(to);
    this.madeFolder(parentOf(to));
    moved.sort((a, b) => a[0].length - b[0].length);
    for (const [key, node] of moved) this.put(key, node);
    this.touch(parentOf(to));
  }
}
