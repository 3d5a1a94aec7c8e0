/**
 * The queue of feedback reports waiting to be sent, oldest first, newest 20 kept. It lives in a store
 * file of its own in the app data folder (reports may carry a screenshot, which may show note text;
 * they do not belong in the preference file), capped in size: at the cap the oldest screenshots are
 * dropped first, a report only when its text alone would not fit.
 *
 * Every change of the stored list takes its turn, and a flush removes what it sent by id from the list
 * as it is stored when the flush ends, so a report queued while a flush waits for the network stays.
 * One flush runs at a time; a flush asked for meanwhile joins the running one.
 */
import type { PrefStore } from '../boot/host-types';
import { FeedbackRefused } from './delivery';
import type { FeedbackReport } from './report';

export const FEEDBACK_QUEUE_FILE = 'feedback-queue.json';
export const FEEDBACK_QUEUE_KEY = 'feedback.queue';
/** Reports the service refused, kept aside (without screenshots) so they never block the queue. */
export const FEEDBACK_REFUSED_KEY = 'feedback.refused';
export const FEEDBACK_QUEUE_LIMIT = 20;
export const FEEDBACK_REFUSED_LIMIT = 5;
/** The stored list's size in characters of its JSON (the screenshots' base64 is plain ASCII). */
export const FEEDBACK_QUEUE_SIZE_LIMIT = 8 * 1024 * 1024;

export interface FlushResult {
  sent: number;
  left: number;
  refused: number;
}

function isReport(value: unknown): value is FeedbackReport {
  return typeof value === 'object' && value !== null && typeof (value as { id?: unknown }).id === 'string';
}

function withoutScreenshot(report: FeedbackReport): FeedbackReport {
  const { screenshot: _dropped, ...rest } = report;
  return rest;
}

/** The list within the size limit: oldest screenshots go first, then the oldest reports. */
export function fitQueue(list: readonly FeedbackReport[], limit = FEEDBACK_QUEUE_SIZE_LIMIT): FeedbackReport[] {
  const out = list.slice(-FEEDBACK_QUEUE_LIMIT);
  const size = () => JSON.stringify(out).length;
  for (let i = 0; i < out.length && size() > limit; i++) {
    if (out[i]!.screenshot !== undefined) out[i] = withoutScreenshot(out[i]!);
  }
  while (out.length > 1 && size() > limit) out.shift();
  return out;
}

export class FeedbackQueue {
  /** The list of the last write that failed: it stands for this run until a write succeeds. */
  private unsaved: FeedbackReport[] | null = null;
  private turn: Promise<unknown> = Promise.resolve();
  private flushing: Promise<FlushResult> | null = null;

  constructor(
    private readonly store: PrefStore,
    private readonly sizeLimit = FEEDBACK_QUEUE_SIZE_LIMIT,
  ) {}

  /** Runs the change after the previous ones. */
  private inTurn<T>(change: () => Promise<T>): Promise<T> {
    const run = this.turn.then(change);
    this.turn = run.catch(() => undefined);
    return run;
  }

  /** The stored list; anything but a list reads as empty, an unreadable file too. */
  async load(): Promise<FeedbackReport[]> {
    if (this.unsaved !== null) return [...this.unsaved];
    const value = await this.store.get(FEEDBACK_QUEUE_KEY, []).catch(() => []);
    return Array.isArray(value) ? value.filter(isReport) : [];
  }

  /** Stores the list (fitted to the limits); a failed write is ignored, the list stands in memory. */
  async save(list: readonly FeedbackReport[]): Promise<void> {
    const fitted = fitQueue(list, this.sizeLimit);
    try {
      await this.store.set(FEEDBACK_QUEUE_KEY, fitted);
      this.unsaved = null;
    } catch {
      this.unsaved = fitted;
    }
  }

  async size(): Promise<number> {
    return (await this.load()).length;
  }

  /** Appends the report unless its id is queued already; the newest 20 stay. */
  add(report: FeedbackReport): Promise<void> {
    return this.inTurn(async () => {
      const list = await this.load();
      if (list.some((queued) => queued.id === report.id)) return;
      await this.save([...list, report]);
    });
  }

  /** Keeps a refused report aside, without its screenshot. */
  setAside(report: FeedbackReport): Promise<void> {
    return this.inTurn(async () => {
      const value = await this.store.get(FEEDBACK_REFUSED_KEY, []).catch(() => []);
      const kept = (Array.isArray(value) ? value.filter(isReport) : []).filter((known) => known.id !== report.id);
      await this.store.set(FEEDBACK_REFUSED_KEY, [...kept, withoutScreenshot(report)].slice(-FEEDBACK_REFUSED_LIMIT)).catch(() => undefined);
    });
  }

  /**
   * Sends the queued reports in order, stopping at the first that fails; a report the service refuses
   * is set aside and the flush goes on. Sent and refused reports leave the list as stored at the end.
   */
  flush(send: (report: FeedbackReport) => Promise<void>): Promise<FlushResult> {
    this.flushing ??= this.runFlush(send).finally(() => {
      this.flushing = null;
    });
    return this.flushing;
  }

  private async runFlush(send: (report: FeedbackReport) => Promise<void>): Promise<FlushResult> {
    const pending = await this.inTurn(() => this.load());
    const done = new Set<string>();
    let sent = 0;
    let refused = 0;
    for (const report of pending) {
      try {
        await send(report);
        sent++;
      } catch (error) {
        if (!(error instanceof FeedbackRefused)) break;
        refused++;
        await this.setAside(report);
      }
      done.add(report.id);
    }
    return this.inTurn(async () => {
      const list = await this.load();
      const left = list.filter((report) => !done.has(report.id));
      if (done.size > 0) await this.save(left);
      return { sent, left: left.length, refused };
    });
  }
}

/** A store in memory, for hosts without a file of their own for the queue. */
export class MemoryFeedbackStore implements PrefStore {
  private readonly values = new Map<string, unknown>();
  async get(key: string, fallback?: unknown): Promise<unknown> {
    return this.values.has(key) ? structuredClone(this.values.get(key)) : fallback;
  }
  async set(key: string, value: unknown): Promise<void> {
    this.values.set(key, structuredClone(value));
  }
  async remove(key: string): Promise<void> {
    this.values.delete(key);
  }
  subscribe(): () => void {
    return () => undefined;
  }
}
