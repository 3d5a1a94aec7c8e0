/** A vault for engine tests: a memory storage, its queue and an engine over a shared target. */
import { ChangeQueue, SyncEngine, type SyncBackend, type SyncEngineOptions, type SyncVault } from '../../src/sync';
import { MemoryVaultStorage, isNotePath, readText, utf8Encode, writeAtomic } from '../../src/vault';

/** The engine's view of a note store: notes known by path, ids from a map, refreshes recorded. */
export class TestVault implements SyncVault {
  readonly refreshed: string[] = [];
  /** Paths moved to the trash, oldest first. */
  readonly trashed: string[] = [];
  rebuilds = 0;
  readonly ids = new Map<string, string>();

  constructor(readonly storage: MemoryVaultStorage) {}

  notes(): string[] {
    return [...this.storage.files.keys()].filter((path) => isNotePath(path) && !path.startsWith('.pernoka/'));
  }

  metaOf(path: string): { id: string } | undefined {
    const id = this.ids.get(path);
    return id === undefined ? undefined : { id };
  }

  async refresh(path: string): Promise<void> {
    this.refreshed.push(path);
  }

  async rebuild(): Promise<void> {
    this.rebuilds++;
  }

  /** As the store's trash does: the file moves into the service folder's trash. */
  async trash(path: string): Promise<void> {
    await this.storage.rename(path, `.pernoka/trash/${this.trashed.length}-${path.replace(/\//g, '_')}`);
    this.trashed.push(path);
  }
}

export interface TestDevice {
  storage: MemoryVaultStorage;
  vault: TestVault;
  queue: ChangeQueue;
  engine: SyncEngine;
  /** Saves a note as the controller does: the file, then a queued "put". */
  save(path: string, text: string): Promise<void>;
  /** Removes a file as the controller does: a queued "delete". */
  remove(path: string): Promise<void>;
  text(path: string): Promise<string | null>;
}

export function testDevice(
  backend: SyncBackend,
  options: SyncEngineOptions & { files?: Record<string, string> } = {},
): TestDevice {
  let clock = 1_700_000_000_000;
  const now = options.now ?? (() => (clock += 1000));
  const storage = new MemoryVaultStorage({ now, files: options.files });
  const vault = new TestVault(storage);
  const queue = new ChangeQueue(storage, now);
  const engine = new SyncEngine(vault, backend, { deviceName: 'laptop', ...options, queue, now });
  return {
    storage,
    vault,
    queue,
    engine,
    async save(path, text) {
      await writeAtomic(storage, path, utf8Encode(text));
      await queue.enqueue(path, 'put');
    },
    async remove(path) {
      await storage.remove(path);
      await queue.enqueue(path, 'delete');
    },
    text: (path) => readText(storage, path),
  };
}

export const decode = (bytes: Uint8Array | null | undefined): string | null =>
  bytes === null || bytes === undefined ? null : new TextDecoder().decode(bytes);
