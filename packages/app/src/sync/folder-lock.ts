/**
 * The folder target's write lock, shared by every device that syncs with the folder: a write's
 * compare and its write happen while the lock is held, so two devices never both replace a version.
 *
 * A device makes a folder of its own holding one file named by a random id and renames it onto
 * the lock folder. A file system refuses to rename a folder onto one that holds anything, so only
 * one device gets in; a storage that merges the two folders instead shows more than one file to
 * each of them, and every device that sees another's file steps back and tries again later.
 * A holder's file left behind by a program that stopped is cleared once it is older than a minute.
 */
import { SERVICE_FOLDER, TMP_FOLDER, randomHexId, type VaultStorage } from '../vault';

export const LOCK_FOLDER = `${SERVICE_FOLDER}/sync-lock`;
/** A holder's file older than this was left by a program that stopped while holding the lock. */
export const STALE_LOCK_MS = 60_000;
const ATTEMPTS = 200;

export class LockBusy extends Error {}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export class FolderLock {
  constructor(
    private readonly storage: VaultStorage,
    private readonly now: () => number = () => Date.now(),
  ) {}

  async run<T>(work: () => Promise<T>): Promise<T> {
    const held = await this.acquire();
    try {
      return await work();
    } finally {
      try {
        await this.storage.remove(held);
      } catch {
        // Left behind, it is cleared once it is stale.
      }
    }
  }

  private async acquire(): Promise<string> {
    const id = randomHexId();
    const staging = `${TMP_FOLDER}/lock-${id}`;
    for (let attempt = 0; attempt < ATTEMPTS; attempt++) {
      await this.storage.write(`${staging}/${id}`, new Uint8Array(0));
      let moved = true;
      try {
        await this.storage.rename(staging, LOCK_FOLDER);
      } catch {
        moved = false;
        await this.storage.remove(staging).catch(() => undefined);
      }
      this.storage.forgetListing?.();
      const holders = await this.storage.list(LOCK_FOLDER).catch(() => []);
      if (moved && holders.length === 1 && holders[0].name === id) return `${LOCK_FOLDER}/${id}`;
      if (moved) await this.storage.remove(`${LOCK_FOLDER}/${id}`).catch(() => undefined);
      await this.clearStale(holders.filter((holder) => holder.name !== id).map((holder) => holder.path));
      await pause(Math.min(50, 1 + attempt) * (0.5 + Math.random()));
    }
    throw new LockBusy(`${LOCK_FOLDER}: занято другим устройством`);
  }

  private async clearStale(paths: string[]): Promise<void> {
    for (const path of paths) {
      const stat = await this.storage.stat(path).catch(() => null);
      if (stat !== null && stat.mtime > 0 && stat.mtime < this.now() - STALE_LOCK_MS) {
        await this.storage.remove(path).catch(() => undefined);
      }
    }
  }
}
