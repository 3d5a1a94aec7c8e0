/**
 * The host's file-system facility. Paths are absolute host paths; the host serves only the roots that
 * `vault_open` granted. Failures reject with "{path}: {system text}".
 */
import { invoke, invokeBytes } from '../bridge';

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface FileStatus {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  /** Milliseconds since the Unix epoch, or null when the system gives none. */
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
}

export async function exists(path: string): Promise<boolean> {
  return (await invoke<boolean>('plugin:fs|exists', { path })) === true;
}

export async function mkdir(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, ...options });
}

export async function readDir(path: string): Promise<DirEntry[]> {
  const entries = await invoke<DirEntry[] | null>('plugin:fs|read_dir', { path });
  return Array.isArray(entries) ? entries : [];
}

export function readFile(path: string): Promise<Uint8Array> {
  return invokeBytes('plugin:fs|read_file', { path });
}

export async function remove(path: string, options: { recursive?: boolean } = {}): Promise<void> {
  await invoke('plugin:fs|remove', { path, ...options });
}

export async function rename(oldPath: string, newPath: string): Promise<void> {
  await invoke('plugin:fs|rename', { oldPath, newPath });
}

export function stat(path: string): Promise<FileStatus> {
  return invoke<FileStatus>('plugin:fs|stat', { path });
}
