/**
 * The open vault's storage as the controller's stores see it: reads pass straight through, every
 * change (write, rename, removal, new folder) passes the vault gate under the epoch of the root the
 * storage was opened for, so it is held during a switch and refused once that vault is left.
 */
import type { VaultGate } from '../boot/vault-gate';
import { readFiles, readText, writeFiles, type ReadHint, type VaultEntry, type VaultStat, type VaultStorage, type WriteManyFile, type WriteManyOptions, type WriteManyOutcome } from '../vault';

export class GuardedStorage implements VaultStorage {
  readonly epoch: number;
  /** Present when the storage writes in parts: the whole write passes the gate as one change. */
  readonly writeInParts?: (path: string, parts: AsyncIterable<Uint8Array>) => Promise<void>;
  /** Present when the storage reads in parts; a read passes straight through. */
  readonly readTextInParts?: (path: string, hint?: ReadHint) => Promise<AsyncIterable<string> | null>;

  constructor(
    readonly inner: VaultStorage,
    private readonly gate: VaultGate,
  ) {
    this.epoch = gate.epoch;
    const writeInParts = inner.writeInParts?.bind(inner);
    if (writeInParts !== undefined) {
      this.writeInParts = (path, parts) => this.gate.write(this.epoch, () => writeInParts(path, parts));
    }
    const readTextInParts = inner.readTextInParts?.bind(inner);
    if (readTextInParts !== undefined) this.readTextInParts = readTextInParts;
  }

  /** The host path of a vault path, where the storage has one (the desktop's); else null. */
  absolute(path: string): string | null {
    const inner = this.inner as VaultStorage & { absolute?: (path: string) => string };
    return typeof inner.absolute === 'function' ? inner.absolute(path) : null;
  }

  read(path: string): Promise<Uint8Array | null> {
    return this.inner.read(path);
  }

  get writesAtomically(): boolean {
    return this.inner.writesAtomically === true;
  }

  readMany(paths: string[]): Promise<(Uint8Array | null)[]> {
    return readFiles(this.inner, paths);
  }

  readText(path: string, hint?: ReadHint): Promise<string | null> {
    return readText(this.inner, path, hint);
  }

  get changeCount(): number | undefined {
    return this.inner.changeCount;
  }

  forgetListing(): void {
    this.inner.forgetListing?.();
  }

  list(folder: string): Promise<VaultEntry[]> {
    return this.inner.list(folder);
  }

  stat(path: string): Promise<VaultStat | null> {
    return this.inner.stat(path);
  }

  write(path: string, data: Uint8Array): Promise<void> {
    return this.gate.write(this.epoch, () => this.inner.write(path, data));
  }

  /** The whole batch passes the gate as one change. */
  writeMany(files: readonly WriteManyFile[], options?: WriteManyOptions): Promise<WriteManyOutcome[]> {
    return this.gate.write(this.epoch, () => writeFiles(this.inner, files, options));
  }

  rename(from: string, to: string): Promise<void> {
    return this.gate.write(this.epoch, () => this.inner.rename(from, to));
  }

  remove(path: string): Promise<void> {
    return this.gate.write(this.epoch, () => this.inner.remove(path));
  }

  mkdir(path: string): Promise<void> {
    return this.gate.write(this.epoch, () => this.inner.mkdir(path));
  }
}
