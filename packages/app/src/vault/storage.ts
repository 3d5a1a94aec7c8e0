/**
 * The page's only view of the vault: an asynchronous file interface on
 * vault-relative paths ("/"-separated, never empty, never absolute).
 * Every operation may reject with an error whose message is a text.
 */

/** One entry of a folder listing. */
export interface VaultEntry {
  /** The folder's path, "/", and the name; the name alone at the root. */
  path: string;
  /** The entry's own name. */
  name: string;
  isDirectory: boolean;
  /**
   * A file's size and time where the listing holds them already: exactly what `stat` would answer
   * now. Absent where the storage would have to ask for them.
   */
  stat?: VaultStat;
}

export interface VaultStat {
  /** Size in bytes (0 for a folder). */
  size: number;
  /** Milliseconds since the Unix epoch; 0 when the storage knows none. */
  mtime: number;
}

/** What the caller knows of a file it reads. */
export interface ReadHint {
  /** The file is likely large: its size may be asked for where no listing vouches for it yet. */
  large?: boolean;
}

/** One file of a batch write. */
export interface WriteManyFile {
  path: string;
  data: Uint8Array;
}

/** What became of one file of a batch write. */
export type WriteManyOutcome = { written: true; stat: VaultStat | null } | { exists: true } | { error: string };

export interface WriteManyOptions {
  /** A file already at a target stays as it is (answered `exists`) instead of being replaced. */
  keepExisting?: boolean;
}

export interface VaultStorage {
  /** The file's bytes; null when the file does not exist. Any other failure rejects. */
  read(path: string): Promise<Uint8Array | null>;
  /** Replaces the file's whole content; missing folders above it are created. */
  write(path: string, data: Uint8Array): Promise<void>;
  /**
   * Moves a file or a folder with everything in it. The target's folder is
   * created first; an existing target file is replaced; a missing source rejects.
   */
  rename(from: string, to: string): Promise<void>;
  /** Removes a file, or a folder with everything in it; a missing path is no error. */
  remove(path: string): Promise<void>;
  /** The folder's direct children ("" for the root); a missing folder lists as empty. */
  list(folder: string): Promise<VaultEntry[]>;
  /** Null when nothing exists at the path; a folder has a stat too. */
  stat(path: string): Promise<VaultStat | null>;
  /** Creates the folder and its missing ancestors; an existing folder is no error. */
  mkdir(path: string): Promise<void>;
  /**
   * True when `write` itself replaces the file in one step (a temporary file renamed over the
   * target by whoever writes it): the page's atomic write then writes straight to the target.
   */
  readonly writesAtomically?: boolean;
  /**
   * Reads several files in one go, answering in request order what `read` would answer for each
   * (null for a missing file); a failure of any rejects. Storages without it are read one by one.
   */
  readMany?(paths: string[]): Promise<(Uint8Array | null)[]>;
  /**
   * Writes several files, each as `write` would (so atomically where `write` is), in few requests;
   * answers per file in order. One file's failure does not stop the others. Storages without it are
   * written one file at a time (`writeFiles`).
   */
  writeMany?(files: readonly WriteManyFile[], options?: WriteManyOptions): Promise<WriteManyOutcome[]>;
  /**
   * The file's text, exactly `utf8Decode` of what `read` answers (null for a missing file), where
   * the storage has a faster road to it than the bytes (a large file decoded as it arrives).
   */
  readText?(path: string, hint?: ReadHint): Promise<string | null>;
  /**
   * The file's text as parts that come one after another, whose concatenation is exactly what
   * `readText` answers (null for a missing file): a large file taken in piece by piece, never held
   * whole. Later parts are read while earlier ones are taken, but never far ahead of them. Where the
   * parts could not all be had from one and the same file (it changed meanwhile, a piece failed),
   * the iteration rejects, and the caller reads the file otherwise. Storages without it answer their
   * `readText` as one part.
   */
  readTextInParts?(path: string, hint?: ReadHint): Promise<AsyncIterable<string> | null>;
  /**
   * Writes the file from parts that come one after another (a large file made in steps), without
   * ever holding it whole; like `write`, the file is replaced in one step once every part is written
   * (missing folders above it are created), and a failing part or a failing source of parts leaves
   * it as it was. Storages without it are written whole.
   */
  writeInParts?(path: string, parts: AsyncIterable<Uint8Array>): Promise<void>;
  /**
   * Raised by every change made through this storage (a write, rename, removal or new folder) and by
   * `forgetListing`; absent where the storage keeps no count. While it reads the same, what was
   * listed or stat'ed through the storage since still holds, save for changes other programs made
   * that the storage has not been told of.
   */
  readonly changeCount?: number;
  /**
   * Drops whatever the storage remembers of the disk (a listing kept between calls), so that the
   * next call sees changes other programs made meanwhile.
   */
  forgetListing?(): void;
}
