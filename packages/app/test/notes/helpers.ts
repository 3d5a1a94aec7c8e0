/** Shared fixtures of the note store tests: a settable clock and a vault on the in-memory storage. */
import { NoteStore, type NoteStoreOptions } from '../../src/notes';
import { MemoryVaultStorage } from '../../src/vault';

/** 5 January 2026, 09:30 UTC. */
export const T0 = Date.UTC(2026, 0, 5, 9, 30);

export class Clock {
  constructor(public t = T0) {}
  readonly now = (): number => this.t;
  advance(ms: number): number {
    this.t += ms;
    return this.t;
  }
}

export interface Vault {
  clock: Clock;
  storage: MemoryVaultStorage;
  store: NoteStore;
}

/** A store opened over the files, sharing one clock with its storage. */
export async function openVault(
  files: Record<string, string | Uint8Array> = {},
  options: NoteStoreOptions = {},
  clock = new Clock(),
): Promise<Vault> {
  const storage = new MemoryVaultStorage({ now: clock.now, files });
  const store = await NoteStore.open(storage, { now: clock.now, ...options });
  return { clock, storage, store };
}

/** A store opened over a storage as it stands (a crash image, a vault reopened). */
export function reopen(storage: MemoryVaultStorage, clock: Clock, options: NoteStoreOptions = {}): Promise<NoteStore> {
  return NoteStore.open(storage, { now: clock.now, ...options });
}

/** The note files of a storage (service folder left out), path → text. */
export function noteFiles(storage: MemoryVaultStorage): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [path, text] of Object.entries(storage.snapshot())) if (!path.startsWith('.pernoka/')) out[path] = text;
  return out;
}

/** The files of a storage below a folder of the service folder. */
export function serviceFiles(storage: MemoryVaultStorage, folder: string): string[] {
  return storage.paths().filter((path) => path.startsWith(`.pernoka/${folder}`));
}

/**
 * Lets writes succeed `k` times and fails every later one, like `failWriteAfter`;
 * `image()` answers the storage as it stood when the first write failed (a crash
 * at that moment), or null when none failed.
 */
export function crashAfterWrites(storage: MemoryVaultStorage, k: number): { image: () => MemoryVaultStorage | null } {
  let image: MemoryVaultStorage | null = null;
  const write = storage.write.bind(storage);
  storage.failWriteAfter = k;
  storage.write = async (path: string, data: Uint8Array) => {
    try {
      await write(path, data);
    } catch (error) {
      image ??= storage.clone();
      throw error;
    }
  };
  return { image: () => image };
}
