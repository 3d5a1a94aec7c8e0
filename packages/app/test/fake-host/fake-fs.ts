/**
 * An in-memory POSIX file system behind the fake host's file-system facility, with the host's grant
 * rules: only granted roots are served. Failures read "{path}: {C-locale strerror} (os error N)".
 *
 * Where it differs from the real host: there are no symbolic links (so no link can lead out of a
 * root), a folder's size is 4096 as on ext4, and a refusal outside the granted roots reads as
 * "Permission denied" here while the real facility words it its own way.
 */
import type { FileStatus } from '../../src/host/facilities/fs';
import { HostFailure } from './wire';

const errno = {
  ENOENT: 'No such file or directory (os error 2)',
  EACCES: 'Permission denied (os error 13)',
  EEXIST: 'File exists (os error 17)',
  ENOTDIR: 'Not a directory (os error 20)',
  EISDIR: 'Is a directory (os error 21)',
  EINVAL: 'Invalid argument (os error 22)',
  ENOTEMPTY: 'Directory not empty (os error 39)',
} as const;

type Errno = keyof typeof errno;

interface FileNode {
  kind: 'file';
  data: Uint8Array;
  mtime: number;
  unreadable?: boolean;
}
interface DirNode {
  kind: 'dir';
  mtime: number;
}
type Node = FileNode | DirNode;

/** What the fake answers for `stat`: the shape the page's facility reads. */
export type FakeStat = FileStatus;

/** Lexical normal form of an absolute path ("/" for the root). */
export function normalizeAbsolute(path: string): string {
  const kept: string[] = [];
  for (const segment of path.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') kept.pop();
    else kept.push(segment);
  }
  return `/${kept.join('/')}`;
}

function parentOf(path: string): string {
  const slash = path.lastIndexOf('/');
  return slash <= 0 ? '/' : path.slice(0, slash);
}

function within(path: string, folder: string): boolean {
  return folder === '/' || path === folder || path.startsWith(`${folder}/`);
}

export class FakeFileSystem {
  private readonly nodes = new Map<string, Node>([['/', { kind: 'dir', mtime: 0 }]]);
  /** Roots the facility serves (each with everything below it). */
  readonly grants = new Set<string>();
  /** Folders the facility serves for reading only (the folder an import reads from). */
  readonly readGrants = new Set<string>();

  constructor(readonly now: () => number = () => Date.now()) {}

  private fail(path: string, code: Errno): never {
    throw new HostFailure(`${path}: ${errno[code]}`);
  }

  /** The normal form of a path the page named, refused outside the granted roots (reads: also the read-only ones). */
  private scoped(path: string, use: 'read' | 'change' = 'change'): string {
    if (!path.startsWith('/')) this.fail(path, 'EACCES');
    const normal = normalizeAbsolute(path);
    for (const root of this.grants) if (within(normal, root)) return normal;
    if (use === 'read') for (const root of this.readGrants) if (within(normal, root)) return normal;
    return this.fail(path, 'EACCES');
  }

  private children(dir: string): string[] {
    const prefix = dir === '/' ? '/' : `${dir}/`;
    return [...this.nodes.keys()].filter((p) => p !== dir && p.startsWith(prefix) && !p.slice(prefix.length).includes('/'));
  }

  // ---- set-up and inspection for tests (no grant rules) ----

  /** Creates the folder and its missing parents. */
  addDir(path: string): void {
    const normal = normalizeAbsolute(path);
    const parts = normal.split('/').filter(Boolean);
    let at = '';
    for (const part of parts) {
      at += `/${part}`;
      const node = this.nodes.get(at);
      if (!node) this.nodes.set(at, { kind: 'dir', mtime: this.now() });
      else if (node.kind !== 'dir') throw new Error(`${at} is a file`);
    }
  }

  /** Stores a file (text as UTF-8), creating its folders. */
  addFile(path: string, content: string | Uint8Array, options: { unreadable?: boolean; mtime?: number } = {}): void {
    const normal = normalizeAbsolute(path);
    this.addDir(parentOf(normal));
    const data = typeof content === 'string' ? new TextEncoder().encode(content) : content.slice();
    this.nodes.set(normal, { kind: 'file', data, mtime: options.mtime ?? this.now(), unreadable: options.unreadable });
  }

  /** The file's bytes, or null (no grant rules). */
  fileAt(path: string): Uint8Array | null {
    const node = this.nodes.get(normalizeAbsolute(path));
    return node?.kind === 'file' ? node.data.slice() : null;
  }

  textAt(path: string): string | null {
    const bytes = this.fileAt(path);
    return bytes === null ? null : new TextDecoder().decode(bytes);
  }

  isDir(path: string): boolean {
    return this.nodes.get(normalizeAbsolute(path))?.kind === 'dir';
  }

  /** Every path below the folder, sorted (no grant rules). */
  pathsBelow(folder: string): string[] {
    const normal = normalizeAbsolute(folder);
    return [...this.nodes.keys()].filter((p) => p !== normal && within(p, normal)).sort();
  }

  // ---- the facility's operations ----

  exists(path: string): boolean {
    return this.nodes.has(this.scoped(path, 'read'));
  }

  mkdir(path: string, recursive: boolean): void {
    const normal = this.scoped(path);
    const node = this.nodes.get(normal);
    if (node) {
      if (node.kind === 'dir' && recursive) return;
      this.fail(path, 'EEXIST');
    }
    const parent = this.nodes.get(parentOf(normal));
    if (!recursive && !parent) this.fail(path, 'ENOENT');
    let at = '';
    for (const part of normal.split('/').filter(Boolean)) {
      at += `/${part}`;
      const step = this.nodes.get(at);
      if (!step) this.nodes.set(at, { kind: 'dir', mtime: this.now() });
      else if (step.kind !== 'dir') this.fail(path, 'ENOTDIR');
    }
  }

  readDir(path: string): { name: string; isDirectory: boolean; isFile: boolean; isSymlink: boolean }[] {
    const normal = this.scoped(path, 'read');
    const node = this.nodes.get(normal);
    if (!node) this.fail(path, 'ENOENT');
    if (node.kind !== 'dir') this.fail(path, 'ENOTDIR');
    return this.children(normal)
      .sort()
      .map((child) => {
        const kind = this.nodes.get(child)!.kind;
        return { name: child.slice(child.lastIndexOf('/') + 1), isDirectory: kind === 'dir', isFile: kind === 'file', isSymlink: false };
      });
  }

  /**
   * Every file and folder below the folder, depth first (a folder before what it holds), paths
   * relative to it and "/"-joined. The fake has no links, so none is listed.
   */
  readTree(path: string): { path: string; isFile: boolean; isDirectory: boolean; isSymlink: boolean; size: number; mtime: number | null }[] {
    const normal = this.scoped(path, 'read');
    const node = this.nodes.get(normal);
    if (!node) this.fail(path, 'ENOENT');
    if (node.kind !== 'dir') this.fail(path, 'ENOTDIR');
    const out: { path: string; isFile: boolean; isDirectory: boolean; isSymlink: boolean; size: number; mtime: number | null }[] = [];
    const prefix = normal === '/' ? 1 : normal.length + 1;
    const walk = (dir: string) => {
      for (const child of this.children(dir).sort()) {
        const entry = this.nodes.get(child)!;
        const file = entry.kind === 'file';
        out.push({ path: child.slice(prefix), isFile: file, isDirectory: !file, isSymlink: false, size: file ? entry.data.length : 4096, mtime: entry.mtime });
        if (!file) walk(child);
      }
    };
    walk(normal);
    return out;
  }

  readFile(path: string): Uint8Array {
    const node = this.nodes.get(this.scoped(path, 'read'));
    if (!node) this.fail(path, 'ENOENT');
    if (node.kind !== 'file') this.fail(path, 'EISDIR');
    if (node.unreadable) this.fail(path, 'EACCES');
    return node.data.slice();
  }

  remove(path: string, recursive: boolean): void {
    const normal = this.scoped(path);
    const node = this.nodes.get(normal);
    if (!node) this.fail(path, 'ENOENT');
    if (node.kind === 'dir') {
      const below = this.pathsBelow(normal);
      if (below.length > 0 && !recursive) this.fail(path, 'ENOTEMPTY');
      for (const p of below) this.nodes.delete(p);
    }
    this.nodes.delete(normal);
  }

  rename(oldPath: string, newPath: string): void {
    const from = this.scoped(oldPath);
    const to = this.scoped(newPath);
    const node = this.nodes.get(from);
    if (!node) this.fail(oldPath, 'ENOENT');
    const targetParent = this.nodes.get(parentOf(to));
    if (!targetParent) this.fail(newPath, 'ENOENT');
    if (targetParent.kind !== 'dir') this.fail(newPath, 'ENOTDIR');
    if (from === to) return;
    const existing = this.nodes.get(to);
    if (node.kind === 'file') {
      if (existing?.kind === 'dir') this.fail(newPath, 'EISDIR');
      this.nodes.delete(from);
      this.nodes.set(to, node);
      return;
    }
    if (within(to, from)) this.fail(oldPath, 'EINVAL');
    if (existing?.kind === 'file') this.fail(newPath, 'ENOTDIR');
    if (existing && this.pathsBelow(to).length > 0) this.fail(newPath, 'ENOTEMPTY');
    const moved = [from, ...this.pathsBelow(from)];
    const records = moved.map((p) => [p, this.nodes.get(p)!] as const);
    for (const p of moved) this.nodes.delete(p);
    for (const [p, record] of records) this.nodes.set(to + p.slice(from.length), record);
  }

  stat(path: string): FakeStat {
    const node = this.nodes.get(this.scoped(path, 'read'));
    if (!node) this.fail(path, 'ENOENT');
    const file = node.kind === 'file';
    return { isFile: file, isDirectory: !file, isSymlink: false, size: file ? node.data.length : 4096, mtime: node.mtime, atime: node.mtime, birthtime: null };
  }

  /**
   * The host's atomic write of a whole file at an absolute path (already checked by the vault
   * rules): missing folders are created, then the file is replaced in one step.
   */
  writeAtomic(path: string, data: Uint8Array): void {
    const normal = normalizeAbsolute(path);
    let at = '';
    const parts = parentOf(normal).split('/').filter(Boolean);
    for (const part of parts) {
      at += `/${part}`;
      const step = this.nodes.get(at);
      if (!step) this.nodes.set(at, { kind: 'dir', mtime: this.now() });
      else if (step.kind !== 'dir') this.fail(path, 'ENOTDIR');
    }
    if (this.nodes.get(normal)?.kind === 'dir') this.fail(path, 'EISDIR');
    this.nodes.set(normal, { kind: 'file', data: data.slice(), mtime: this.now() });
  }
}
