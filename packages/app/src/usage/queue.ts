/**
 * The queue of usage events of one vault: the file "analytics-queue.json" of its service folder,
 * written whole and atomically, newest 500 events kept. Writes take their turn, so the file always
 * ends with the latest list; a failed write is not reported and the events stay in memory.
 */
import { ANALYTICS_QUEUE_PATH, readJson, writeJson, type VaultStorage } from '../vault';
import type { TelemetryEvent } from './events';

export const ANALYTICS_QUEUE_VERSION = 1;
export const ANALYTICS_QUEUE_LIMIT = 500;

export interface QueuedEvent {
  id: string;
  event: TelemetryEvent;
}

let counter = 0;

/** The queue's own entry id: the time in base 36, "-", the run's counter in base 36. */
export function entryId(now: number): string {
  counter += 1;
  return `${now.toString(36)}-${counter.toString(36)}`;
}

function isEntry(value: unknown): value is QueuedEvent {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as { id?: unknown; event?: unknown };
  return typeof entry.id === 'string' && typeof entry.event === 'object' && entry.event !== null;
}

export class AnalyticsQueue {
  events: QueuedEvent[] = [];
  private writing: Promise<void> = Promise.resolve();

  constructor(
    private readonly storage: VaultStorage,
    private readonly now: () => number = () => Date.now(),
    readonly path: string = ANALYTICS_QUEUE_PATH,
  ) {}

  /** Reads the file; a missing or unreadable file, or one of another version, starts empty. */
  async load(): Promise<void> {
    let value: unknown = null;
    try {
      value = await readJson(this.storage, this.path);
    } catch {
      value = null;
    }
    const record = value as { version?: unknown; events?: unknown } | null;
    const stored =
      record !== null && typeof record === 'object' && record.version === ANALYTICS_QUEUE_VERSION && Array.isArray(record.events)
        ? record.events.filter(isEntry)
        : [];
    // Events counted while the file was read come after the stored ones.
    this.events = [...stored, ...this.events].slice(-ANALYTICS_QUEUE_LIMIT);
  }

  /** Writes the list as it is when the write's turn comes; never fails. */
  flush(): Promise<void> {
    const run = this.writing.then(() =>
      writeJson(this.storage, this.path, { version: ANALYTICS_QUEUE_VERSION, events: this.events }).catch(() => undefined),
    );
    this.writing = run;
    return run;
  }

  enqueue(event: TelemetryEvent): Promise<void> {
    this.events = [...this.events, { id: entryId(this.now()), event }].slice(-ANALYTICS_QUEUE_LIMIT);
    return this.flush();
  }

  /** The first n entries, oldest first, left in the queue. */
  take(n: number): QueuedEvent[] {
    return this.events.slice(0, n);
  }

  async ack(ids: readonly string[]): Promise<void> {
    const gone = new Set(ids);
    const left = this.events.filter((entry) => !gone.has(entry.id));
    if (left.length === this.events.length) return;
    this.events = left;
    await this.flush();
  }

  get size(): number {
    return this.events.length;
  }

  clear(): Promise<void> {
    this.events = [];
    return this.flush();
  }
}
