/**
 * The files of an import on their way to the vault: collected while the notes of one step are
 * stamped, then sent in one batch (`writeFiles` with `keepExisting`, one host request for the
 * desktop's storage), so that an import costs a request per batch and not per file. A file the disk
 * holds already is never replaced: its write rejects with `TakenError` and the caller picks the
 * next free name. Each file's bytes are let go once its batch is written.
 */
import { writeFiles, type VaultStorage, type WriteManyFile } from '../vault';
import { releaseBytes } from '../vault/owned-bytes';

/** The target was taken (by another program) after its name was chosen; nothing was written. */
export class TakenError extends Error {
  constructor(readonly path: string) {
    super(`${path}: файл с этим именем уже есть`);
  }
}

interface Waiting {
  file: WriteManyFile;
  /** The bytes are the import's alone: they are let go once written. */
  own: boolean;
  resolve: () => void;
  reject: (error: unknown) => void;
}

export class ImportWrites {
  private waiting: Waiting[] = [];
  private bytes = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;
  /** Requests sent, for the benches and tests. */
  batches = 0;

  constructor(
    private readonly storage: VaultStorage,
    private readonly limits: { files: number; bytes: number } = { files: 64, bytes: 4 * 1024 * 1024 },
  ) {}

  /**
   * Queues the file; answers once its batch is written (or rejects with the file's own failure).
   * Bytes that are `own` (nothing but this write holds them) are let go once they are written.
   */
  write(path: string, data: Uint8Array, own = false): Promise<void> {
    return new Promise<void>((resolve, reject) => {
      this.waiting.push({ file: { path, data }, own, resolve, reject });
      this.bytes += data.length;
      if (this.waiting.length >= this.limits.files || this.bytes >= this.limits.bytes) this.send();
      // What a step queues in one go (its writes start together) goes in one batch.
      else this.timer ??= setTimeout(() => this.send(), 0);
    });
  }

  /** Files queued and not yet sent. */
  get queued(): number {
    return this.waiting.length;
  }

  /**
   * Sends what is queued once `count` files are (or, when some never come, after a short while of
   * the script's own work), without waiting for a timer: a hidden page's timers may be held back.
   */
  async sendWhenQueued(count: number): Promise<void> {
    for (let hops = 0; hops < 200 && this.waiting.length < count; hops++) await Promise.resolve();
    this.send();
  }

  private send(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    const batch = this.waiting;
    this.waiting = [];
    this.bytes = 0;
    if (batch.length === 0) return;
    this.batches++;
    writeFiles(
      this.storage,
      batch.map((entry) => entry.file),
      { keepExisting: true },
    ).then(
      (outcomes) => {
        for (const [i, entry] of batch.entries()) {
          const outcome = outcomes[i];
          if (outcome !== undefined && 'written' in outcome) {
            if (entry.own) releaseBytes(entry.file.data);
            entry.resolve();
          }
          else if (outcome !== undefined && 'exists' in outcome) entry.reject(new TakenError(entry.file.path));
          else entry.reject(new Error(outcome?.error ?? `${entry.file.path}: запись не подтверждена`));
        }
      },
      (error: unknown) => {
        for (const entry of batch) entry.reject(error);
      },
    );
  }
}
