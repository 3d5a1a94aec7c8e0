/**
 * The sync fuzzer's devices: a memory vault with its own clock, change queue, engine and per-path
 * write turns, each with its own connection to the shared target, reached through a wrapper that
 * injects faults per request.
 */
import * as prng from './random';
import { ChangeQueue, PreconditionFailed, SyncEngine, SyncError, type Listing, type SyncBackend } from '../../../src/sync';
import { MemoryVaultStorage, SYNC_STATE_PATH } from '../../../src/vault';
import { noteIdForPath } from '../../../src/notes/naming';
import { TestVault } from '../helpers';

export type Fault = 'timeout-before' | 'timeout-after' | 'server' | 'precondition';

/** A memory vault that can crash on the way to the sync state file and refuse to list. */
export class FuzzStorage extends MemoryVaultStorage {
  /** The next write of the sync state file fails as if the program had stopped there. */
  crashArmed = false;
  /** Listing fails everywhere: a vault folder the program cannot read right now. */
  unlistable = false;

  override async write(path: string, data: Uint8Array): Promise<void> {
    this.crashAt(path);
    return super.write(path, data);
  }

  override async rename(from: string, to: string): Promise<void> {
    this.crashAt(to);
    return super.rename(from, to);
  }

  override async list(folder: string) {
    if (this.unlistable) throw new Error(`${folder}: Permission denied (os error 13)`);
    return super.list(folder);
  }

  private crashAt(path: string): void {
    if (this.crashArmed && path === SYNC_STATE_PATH) {
      this.crashArmed = false;
      throw new Error('crash before the state was saved');
    }
  }
}

/** Per-path turns of local writes, shared by the device's edits and its engine. */
export class WriteTurns {
  private readonly tails = new Map<string, Promise<unknown>>();

  run<T>(path: string, work: () => Promise<T>): Promise<T> {
    const previous = this.tails.get(path) ?? Promise.resolve();
    const result = previous.then(work, work);
    this.tails.set(
      path,
      result.catch(() => undefined),
    );
    return result;
  }
}

/** The target as one device reaches it: offline, or failing now and then. */
export class FaultyBackend implements SyncBackend {
  online = true;
  faultRate = 0;
  readonly faults: Fault[] = [];

  constructor(
    private readonly inner: SyncBackend,
    private readonly rng: prng.PRNG,
  ) {}

  get id(): string {
    return this.inner.id;
  }
  get title(): string {
    return this.inner.title;
  }
  get origin(): string {
    return this.inner.origin;
  }
  get conditionalWrites(): boolean | undefined {
    return this.inner.conditionalWrites;
  }

  private pick(canPrecondition: boolean): Fault | null {
    if (!this.online) return 'timeout-before';
    if (this.faultRate === 0 || prng.real53(this.rng) >= this.faultRate) return null;
    const kinds: Fault[] = canPrecondition ? ['timeout-before', 'timeout-after', 'server', 'precondition'] : ['timeout-before', 'timeout-after', 'server'];
    const fault = prng.oneOf(this.rng, kinds);
    this.faults.push(fault);
    return fault;
  }

  private async call<T>(work: () => Promise<T>, path: string, canPrecondition = false): Promise<T> {
    const fault = this.pick(canPrecondition);
    if (fault === 'timeout-before') throw new SyncError('Сервер не отвечает · Повторить', 'unreachable');
    if (fault === 'server') throw new SyncError('Сервер не отвечает · Повторить', 'server');
    if (fault === 'precondition') throw new PreconditionFailed(path, '');
    const result = await work();
    if (fault === 'timeout-after') throw new SyncError('Сервер не отвечает · Повторить', 'unreachable');
    return result;
  }

  list(): Promise<Listing> {
    return this.call(() => this.inner.list(), '');
  }
  get(path: string) {
    return this.call(() => this.inner.get(path), path);
  }
  put(path: string, data: Uint8Array, ifMatch?: string) {
    return this.call(() => this.inner.put(path, data, ifMatch), path, ifMatch !== undefined);
  }
  remove(path: string) {
    return this.call(() => this.inner.remove(path), path);
  }
  settleEtags() {
    return this.call(() => this.inner.settleEtags?.() ?? Promise.resolve(new Map()), '');
  }
}

/** Every note has an id of its own, as the note store gives it. */
export class FuzzVault extends TestVault {
  override metaOf(path: string): { id: string } {
    return { id: noteIdForPath(path) };
  }
}

export class FuzzDevice {
  readonly storage: FuzzStorage;
  readonly vault: FuzzVault;
  readonly backend: FaultyBackend;
  readonly turns = new WriteTurns();
  queue!: ChangeQueue;
  engine!: SyncEngine;
  private clock: number;
  restarts = 0;

  constructor(
    readonly name: string,
    target: SyncBackend,
    private readonly rng: prng.PRNG,
  ) {
    this.clock = 1_700_000_000_000 + prng.int32(rng, 0, 10_000_000);
    this.storage = new FuzzStorage({ now: () => this.now() });
    this.vault = new FuzzVault(this.storage);
    this.backend = new FaultyBackend(target, rng);
    this.start();
  }

  now(): number {
    this.clock += prng.int32(this.rng, 1, 1000);
    return this.clock;
  }

  /** A fresh engine and queue from what the vault holds: the program started (again). */
  private start(): void {
    this.queue = new ChangeQueue(this.storage, () => this.now());
    this.engine = new SyncEngine(this.vault, this.backend, {
      queue: this.queue,
      deviceName: this.name,
      now: () => this.now(),
      writeTurn: (path, work) => this.turns.run(path, work),
    });
  }

  async restart(): Promise<void> {
    await this.queue.flush().catch(() => undefined);
    this.start();
    await this.queue.load();
    this.restarts++;
  }
}
