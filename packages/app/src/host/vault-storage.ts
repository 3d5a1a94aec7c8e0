/**
 * The vault over the desktop host: reads, listings, renames and removals go through the file-system
 * facility inside the roots the host granted; every write goes through the host's `vault_write_atomic`
 * (a large one made in steps through its staged write, `writeInParts`).
 *
 * Paths are joined with "/" whatever the root looks like: on this host a folder name may hold a
 * backslash, so a backslash in the root says nothing about the separator.
 */
import { HostError, insideHost, invoke, invokeRaw } from './bridge';
import { READ_FILES, READ_FILES_PATHS, readBatch, type BatchEntry } from './batch-read';
import { writeBatch, writeBatches } from './batch-write';
import * as fs from './facilities/fs';
import { ListingCache, type TreeEntry } from './listing-cache';
import { writeStaged } from './staged-write';
import { RANGED_READ_FROM, RangedReadError, readInRanges, readTextInRanges, readTextPartsInRanges, type RangeFetch } from './ranged-read';
import { utf8Decode } from '../vault/bytes';
import { mapBounded } from '../vault/concurrency';
import { checkVaultPath } from '../vault/paths';
import type { ReadHint, VaultEntry, VaultStat, VaultStorage, WriteManyFile, WriteManyOptions, WriteManyOutcome } from '../vault/storage';

export const VAULT_PATH_HEADER = 'x-vault-path';
/** Names the root of a write when it is not the vault's own (the sync copy's second root). */
export const VAULT_ROOT_HEADER = 'x-vault-root';

export interface DesktopVaultStorageOptions {
  /**
   * The root is a second root the host granted beside the vault (the sync copy's folder): writes
   * name it in "x-vault-root", so they land below it and not below the vault.
   */
  secondRoot?: boolean;
  /**
   * Files the listing knows to be at least `fromBytes` large (`RANGED_READ_FROM` by default) are read
   * in asset-scheme ranges with `fetch`; by default with the web view's own fetch inside the host,
   * and never elsewhere (null: every read goes through `read_file`).
   */
  largeReads?: { fetch: RangeFetch; fromBytes?: number } | null;
}

/**
 * The host's file errors end with the system's code ("… (os error 2)"): no such file, or a part of
 * the path that is no folder, says the path is gone without asking again.
 */
const GONE_CODE = /\(os error (2|20)\)$/;

/** True unless the failure or the facility says the path is gone; a failing check counts as "still there". */
async function stillThere(path: string, failure: unknown): Promise<boolean> {
  const text = failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '';
  if (GONE_CODE.test(text)) return false;
  return fs.exists(path).catch(() => true);
}

const READ_TREE = 'plugin:fs|read_tree';

/** A text read at once, as the only part of a read in parts. */
async function* onePart(text: string): AsyncGenerator<string, void, undefined> {
  yield text;
}

/** The size and time `vault_write_atomic` answers for the file it wrote; null when it answered none. */
function writtenStat(answer: unknown): VaultStat | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { size, mtime } = answer as { size?: unknown; mtime?: unknown };
  if (typeof size !== 'number' || typeof mtime !== 'number' || !Number.isFinite(size) || !Number.isFinite(mtime)) return null;
  return { size, mtime };
}

/**
 * Lists, stats and folder checks come from one listing of the whole vault (`plugin:fs|read_tree`),
 * kept until a change this storage makes or sees: its own writes, renames, removals and new folders
 * update the listing in place; a failed change, a file that turns out missing or present against the
 * listing, or `forgetListing` (the window coming back) drops it. Whatever the listing cannot answer
 * (a link, a host without the listing) is asked of the host one request at a time, as before.
 */
export class DesktopVaultStorage implements VaultStorage {
  readonly separator = '/';
  /** `vault_write_atomic` writes a temporary file, syncs it and renames it over the target itself. */
  readonly writesAtomically = true;
  private cache: ListingCache | null = null;
  private loading: Promise<ListingCache | null> | null = null;
  /** Raised by every change and every forgetting: a listing asked for before it is out of date. */
  private generation = 0;
  /** Counts `forgetListing` calls: a listing that failed is asked for again only after one. */
  private forgets = 0;
  /** The `forgets` count at which the listing failed. */
  private failedIn = -1;

  constructor(
    /** The root as the host answered it; fixed for the object's life. */
    readonly root: string,
    private readonly options: DesktopVaultStorageOptions = {},
  ) {}

  /** The host path of a vault path; throws the page's refusal texts for a path the rules refuse. */
  absolute(path: string): string {
    const segments = checkVaultPath(path);
    const base = this.root.endsWith(this.separator) ? this.root.slice(0, -1) : this.root;
    return [base, ...segments].join(this.separator);
  }

  /** The key of a vault path in the listing; throws the page's refusal texts like `absolute`. */
  private keyOf(path: string): string {
    return checkVaultPath(path).join('/');
  }

  /** Every change and every forgetting raises the generation: it is the storage's change count. */
  get changeCount(): number {
    return this.generation;
  }

  forgetListing(): void {
    this.generation++;
    this.forgets++;
    this.cache = null;
  }

  /** The listing, asked for once per generation; null when the host could not give it. */
  private async listing(): Promise<ListingCache | null> {
    if (this.cache !== null) return this.cache;
    if (this.failedIn === this.forgets) return null;
    this.loading ??= this.loadListing().finally(() => {
      this.loading = null;
    });
    return this.loading;
  }

  private async loadListing(): Promise<ListingCache | null> {
    for (let attempt = 0; attempt < 2; attempt++) {
      const generation = this.generation;
      let entries: TreeEntry[];
      try {
        const answer = await invoke<unknown>(READ_TREE, { path: this.root });
        entries = Array.isArray(answer) ? (answer as TreeEntry[]) : [];
      } catch {
        this.failedIn = this.forgets;
        return null;
      }
      // A change made while the listing travelled may be missing from it: it is asked for again.
      if (generation !== this.generation) continue;
      this.cache = new ListingCache(entries);
      return this.cache;
    }
    return null;
  }

  /** Applies a change to the listing once the host made it; a failed change leaves the disk unknown. */
  private async change<T>(work: () => Promise<T>, after: (cache: ListingCache, result: T) => void): Promise<T> {
    const cache = this.cache;
    this.generation++;
    let result: T;
    try {
      result = await work();
    } catch (err) {
      this.forgetListing();
      throw err;
    }
    if (cache !== null && this.cache === cache) after(cache, result);
    return result;
  }

  async read(path: string): Promise<Uint8Array | null> {
    const full = this.absolute(path);
    const large = await this.readLarge(path, full, readInRanges);
    if (large !== null) return large;
    return this.readWhole(path, full);
  }

  /**
   * The file's text, as `utf8Decode` of what `read` answers would give; null when it is missing. A
   * large file is decoded piece by piece while the later pieces still travel.
   */
  async readText(path: string, hint?: ReadHint): Promise<string | null> {
    const full = this.absolute(path);
    const large = await this.readLarge(path, full, readTextInRanges, hint?.large === true);
    if (large !== null) return large;
    const bytes = await this.readWhole(path, full);
    return bytes === null ? null : utf8Decode(bytes);
  }

  /**
   * The file's text in parts: a large file decoded piece by piece as the reader takes the parts
   * (pieces fetched only a few ahead of it), checked at the end to be the file it started as; any
   * other file as one part. The iteration rejects where the pieces could not all be had from one
   * file; the caller then reads it whole.
   */
  async readTextInParts(path: string, hint?: ReadHint): Promise<AsyncIterable<string> | null> {
    const full = this.absolute(path);
    const large = await this.largeFile(path, full, hint?.large === true);
    if (large === null) {
      const bytes = await this.readWhole(path, full);
      return bytes === null ? null : onePart(utf8Decode(bytes));
    }
    return this.partsOf(full, large.known, large.fetch);
  }

  private async *partsOf(full: string, known: VaultStat, fetch: RangeFetch): AsyncGenerator<string, void, undefined> {
    yield* readTextPartsInRanges(full, known.size, fetch);
    if (!(await this.stillSame(full, known))) throw new RangedReadError(`${full}: файл изменился во время чтения`);
  }

  /** The file in one `read_file` request; null when it is missing. */
  private async readWhole(path: string, full: string): Promise<Uint8Array | null> {
    try {
      const bytes = await fs.readFile(full);
      if (this.cache?.lookup(this.keyOf(path)).kind === 'absent') this.forgetListing();
      return bytes;
    } catch (err) {
      if (await stillThere(full, err)) throw err;
      this.sawMissing(path);
      return null;
    }
  }

  /**
   * A file the listing knows to be large, with the fetch its ranges are read with; null when it is
   * not such a file. Where no listing is held yet, a file the caller expects to be large (`askSize`)
   * has its size asked for in one request, so that its read need not wait for the listing.
   */
  private async largeFile(path: string, full: string, askSize: boolean): Promise<{ known: VaultStat; fetch: RangeFetch } | null> {
    const large: DesktopVaultStorageOptions['largeReads'] = this.options.largeReads === undefined ? (insideHost() ? { fetch: (url: string, init: RequestInit) => fetch(url, init) } : null) : this.options.largeReads;
    if (large === null || large === undefined) return null;
    const found = this.cache?.lookup(this.keyOf(path)) ?? { kind: 'unknown' };
    let known: VaultStat | null = null;
    if (found.kind === 'present') known = found.isDirectory ? null : found.stat;
    else if (found.kind === 'unknown' && askSize) known = await this.sizeOf(full);
    if (known === null || known.size < (large.fromBytes ?? RANGED_READ_FROM)) return null;
    return { known, fetch: large.fetch };
  }

  /**
   * Whether the file is still the one the listing (or its own stat) knew: a file replaced before or
   * while its pieces came is read again, never returned as a mix of two. A change drops the listing.
   */
  private async stillSame(full: string, known: VaultStat): Promise<boolean> {
    const now = await fs.stat(full);
    if (!now.isDirectory && now.size === known.size && now.mtime === known.mtime) return true;
    this.forgetListing();
    return false;
  }

  /**
   * A large file (`largeFile`) read in ranges by `reader`; null when it is not such a file or the
   * ranges could not be had (the caller then reads it in one request, which also tells a missing file).
   */
  private async readLarge<T>(
    path: string,
    full: string,
    reader: (full: string, size: number, fetch: RangeFetch) => Promise<T>,
    askSize = false,
  ): Promise<T | null> {
    const large = await this.largeFile(path, full, askSize);
    if (large === null) return null;
    try {
      const got = await reader(full, large.known.size, large.fetch);
      return (await this.stillSame(full, large.known)) ? got : null;
    } catch {
      return null;
    }
  }

  /** The size and time of a file, asked for alone; null for a folder, a missing file or a failure. */
  private async sizeOf(full: string): Promise<VaultStat | null> {
    try {
      const stat = await fs.stat(full);
      // Without a time the file could not be checked after its pieces came.
      return stat.isDirectory || stat.mtime === null ? null : { size: stat.size, mtime: stat.mtime };
    } catch {
      return null;
    }
  }

  /** A path the host says is missing: a listing that holds it is out of date. */
  private sawMissing(path: string): void {
    if (this.cache?.lookup(this.keyOf(path)).kind === 'present') this.forgetListing();
  }

  async readMany(paths: string[]): Promise<(Uint8Array | null)[]> {
    const absolute = paths.map((path) => this.absolute(path));
    const chunks: string[][] = [];
    for (let at = 0; at < absolute.length; at += READ_FILES_PATHS) chunks.push(absolute.slice(at, at + READ_FILES_PATHS));
    let entries: BatchEntry[];
    try {
      entries = (await mapBounded(chunks, (chunk) => readBatch(chunk))).flat();
    } catch {
      // A host without batch reads (or a batch it refused whole) is read one file at a time.
      return mapBounded(paths, (path) => this.read(path));
    }
    return mapBounded(entries, async (entry, at) => {
      if (entry.ok) return entry.bytes;
      if (await stillThere(absolute[at], entry.error)) throw new HostError(READ_FILES, entry.error);
      this.sawMissing(paths[at]);
      return null;
    });
  }

  async write(path: string, data: Uint8Array): Promise<void> {
    // The host checks the path again before it writes; refusing here keeps a bad path off the wire.
    const key = this.keyOf(path);
    const headers: Record<string, string> = { [VAULT_PATH_HEADER]: path };
    if (this.options.secondRoot) headers[VAULT_ROOT_HEADER] = this.root;
    await this.change(
      () => invokeRaw<unknown>('vault_write_atomic', data, headers),
      (cache, written) => cache.wrote(key, writtenStat(written)),
    );
  }

  /**
   * The host's batch write (`vault_write_batch`): a few hundred files per request, each written as
   * `write` writes one. A path the rules refuse is answered as that file's error and not sent.
   */
  async writeMany(files: readonly WriteManyFile[], options: WriteManyOptions = {}): Promise<WriteManyOutcome[]> {
    const out: WriteManyOutcome[] = new Array(files.length);
    const sent: { file: WriteManyFile; key: string; at: number }[] = [];
    for (const [at, file] of files.entries()) {
      try {
        sent.push({ file, key: this.keyOf(file.path), at });
      } catch (error) {
        out[at] = { error: error instanceof Error ? error.message : String(error) };
      }
    }
    const headers: Record<string, string> = options.keepExisting === true ? { 'x-vault-existing': 'keep' } : {};
    if (this.options.secondRoot) headers[VAULT_ROOT_HEADER] = this.root;
    const byFile = new Map(sent.map((entry) => [entry.file, entry]));
    for (const batch of writeBatches(sent.map((entry) => entry.file))) {
      const entries = batch.map((file) => byFile.get(file)!);
      const outcomes = await this.change(
        () => writeBatch(batch, headers),
        (cache, answered) => {
          for (const [i, outcome] of answered.entries()) {
            if ('written' in outcome) cache.wrote(entries[i].key, outcome.stat);
            // A file the listing did not know, or a failure that leaves the disk unknown: it is listed again.
            else if ('error' in outcome || cache.lookup(entries[i].key).kind !== 'present') {
              this.forgetListing();
              return;
            }
          }
        },
      );
      for (const [i, outcome] of outcomes.entries()) out[entries[i].at] = outcome;
    }
    return out;
  }

  /** The host's staged write: the parts travel one at a time, the target is replaced at the end. */
  async writeInParts(path: string, parts: AsyncIterable<Uint8Array>): Promise<void> {
    const key = this.keyOf(path);
    const headers: Record<string, string> = this.options.secondRoot ? { [VAULT_ROOT_HEADER]: this.root } : {};
    await this.change(
      () => writeStaged(path, parts, headers),
      (cache) => cache.wrote(key),
    );
  }

  async remove(path: string): Promise<void> {
    const full = this.absolute(path);
    const key = this.keyOf(path);
    await this.change(
      async () => {
        try {
          await fs.remove(full, { recursive: true });
        } catch (err) {
          if (await stillThere(full, err)) throw err;
        }
      },
      (cache) => cache.removed(key),
    );
  }

  async rename(from: string, to: string): Promise<void> {
    const source = this.absolute(from);
    const target = this.absolute(to);
    const fromKey = this.keyOf(from);
    const toKey = this.keyOf(to);
    const slash = to.lastIndexOf('/');
    if (slash > 0) await this.mkdir(to.slice(0, slash));
    const known = this.cache?.lookup(fromKey).kind === 'present';
    await this.change(
      () => fs.rename(source, target),
      (cache) => {
        if (known) cache.renamed(fromKey, toKey);
        else this.forgetListing();
      },
    );
  }

  async list(folder: string): Promise<VaultEntry[]> {
    const key = folder === '' ? '' : this.keyOf(folder);
    const cached = (await this.listing())?.list(key);
    if (cached !== null && cached !== undefined) return cached;
    const full = folder === '' ? this.root : this.absolute(folder);
    let entries: fs.DirEntry[];
    try {
      entries = await fs.readDir(full);
    } catch (err) {
      // A second root that is gone (the sync copy's folder removed or unmounted) is no empty folder.
      if (folder === '' && this.options.secondRoot === true) throw err;
      if (await stillThere(full, err)) throw err;
      return [];
    }
    return entries.map((entry) => ({
      path: folder === '' ? entry.name : `${folder}/${entry.name}`,
      name: entry.name,
      isDirectory: entry.isDirectory,
    }));
  }

  async stat(path: string): Promise<VaultStat | null> {
    const full = this.absolute(path);
    const key = this.keyOf(path);
    const found = (await this.listing())?.lookup(key);
    if (found?.kind === 'present' && found.stat !== null) return { ...found.stat };
    // An absence is always asked of the disk: free names are chosen by it, and a file another
    // program put there since the listing must never be taken for a free name and replaced.
    let status: fs.FileStatus;
    try {
      status = await fs.stat(full);
    } catch (err) {
      if (await stillThere(full, err)) throw err;
      this.sawMissing(path);
      return null;
    }
    const stat = {
      // A folder's size on disk is the file system's bookkeeping, not content: it reads as 0.
      size: status.isDirectory ? 0 : status.size,
      mtime: typeof status.mtime === 'number' ? status.mtime : 0,
    };
    if (found?.kind === 'present' && found.isDirectory === status.isDirectory) this.cache?.learn(key, stat);
    // Something the listing did not hold is there: the listing is out of date.
    if (found?.kind === 'absent') this.forgetListing();
    return stat;
  }

  async mkdir(path: string): Promise<void> {
    const full = this.absolute(path);
    const key = this.keyOf(path);
    const found = (await this.listing())?.lookup(key);
    if (found?.kind === 'present' && found.isDirectory) return;
    // A recursive mkdir of a folder that is there already is no error: no question before it.
    await this.change(
      () => fs.mkdir(full, { recursive: true }),
      (cache) => cache.madeFolder(key),
    );
  }
}

/** Makes the folder the vault (the host canonicalises and grants it); answers its storage. */
export async function openVaultFolder(path: string): Promise<DesktopVaultStorage> {
  const root = await invoke<string>('vault_open', { path });
  return new DesktopVaultStorage(root);
}

/** The vault root the host holds, or null when no vault is open. */
export async function queryVaultRoot(): Promise<string | null> {
  const root = await invoke<unknown>('vault_root');
  return typeof root === 'string' ? root : null;
}
