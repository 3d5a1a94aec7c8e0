/**
 * The feedback and usage-event slice of the controller: the remembered error codes' diagnostics, the
 * prompt bar's offers and their pauses, sending reports with their queue, and counting usage events
 * into the open vault's queue and uploading them while the signed-in user allows it.
 *
 * Usage events leave the device only while the account's `analyticsOptIn` is exactly true; one
 * upload runs at a time, and a batch is acknowledged by the ids it was taken with.
 */
import type { AppHost, PrefStore } from '../boot/host-types';
import {
  FeedbackQueue,
  FeedbackRefused,
  MemoryFeedbackStore,
  buildFeedbackReport,
  daysSince,
  deliverFeedback,
  notesBucket,
  shouldPromptFeedback,
  uuid4,
  withErrorCode,
  type FeedbackConsent,
  type FeedbackDiagnostics,
  type FeedbackEntry,
  type FeedbackReport,
  type FeedbackSubmission,
  type FetchFn,
} from '../feedback';
import { prefKeys, type AppState, type FeedbackPrompt, type Route } from '../state';
import { AnalyticsQueue, buildEvent, type TelemetryEvent } from '../usage';
import type { VaultStorage } from '../vault';
import type { FeedbackLink, FeedbackResult } from './seams';

export const NOTE_SAVED_QUIET_MS = 60_000;
export const ANALYTICS_FLUSH_DELAY_MS = 3_000;
export const ANALYTICS_BATCH = 200;

/** What the slice needs of the controller. */
export interface FeedbackContext {
  getState(): AppState;
  patch(partial: Partial<AppState>): void;
  host: AppHost;
  now(): number;
  navigate(route: Route): void;
  errorCodes(): readonly string[];
  setErrorCodes(codes: string[]): void;
  /** Uploads a batch of usage events with the account's token; false without a session or on failure. */
  sendEvents(events: readonly TelemetryEvent[]): Promise<boolean>;
}

export interface FeedbackOptions {
  /** The network function for reports; the page's `fetch` by default. */
  fetch?: FetchFn;
  /** The store of the report queue; the host's own file for it, else one in memory. */
  queueStore?: PrefStore;
}

export class FeedbackOps implements FeedbackLink {
  readonly feedback: FeedbackQueue;
  analytics: AnalyticsQueue | null = null;
  private analyticsFlushTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly noteSavedPending = new Map<string, { props: Record<string, unknown>; timer: ReturnType<typeof setTimeout> }>();
  private uploading: Promise<void> | null = null;
  private disposed = false;
  private readonly fetchFn: FetchFn;

  constructor(
    private readonly ctx: FeedbackContext,
    options: FeedbackOptions = {},
  ) {
    this.fetchFn = options.fetch ?? ((input, init) => fetch(input, init));
    this.feedback = new FeedbackQueue(options.queueStore ?? ctx.host.feedbackStore ?? new MemoryFeedbackStore());
  }

  private optedIn(): boolean {
    return this.ctx.getState().account?.analyticsOptIn === true;
  }

  // ---- error codes and diagnostics ----

  rememberErrorCode(code: string): void {
    this.ctx.setErrorCodes(withErrorCode(this.ctx.errorCodes(), code));
  }

  /** The first-use time; stored as now when missing or not a finite number (a failed write is ignored). */
  async installedAt(): Promise<number> {
    const prefs = this.ctx.host.prefs;
    const stored = await prefs.get(prefKeys.installedAt, null).catch(() => null);
    if (typeof stored === 'number' && Number.isFinite(stored)) return stored;
    const now = this.ctx.now();
    await prefs.set(prefKeys.installedAt, now).catch(() => undefined);
    return now;
  }

  async feedbackDiagnostics(): Promise<FeedbackDiagnostics> {
    const state = this.ctx.getState();
    const platform = this.ctx.host.platform;
    const installedAt = await this.installedAt();
    return {
      version: platform.version,
      // The system the report comes from, not the page's family of hosts ("windows" on Linux too).
      platform: platform.os ?? platform.kind,
      locale: state.locale,
      notes: notesBucket(state.notes.length),
      encryption: state.notes.some((note) => note.encrypted),
      errorCodes: [...this.ctx.errorCodes()],
      daysSinceInstall: daysSince(installedAt, this.ctx.now()),
    };
  }

  // ---- reports ----

  async submitFeedback(submission: FeedbackSubmission, consent?: FeedbackConsent): Promise<FeedbackResult> {
    const report = buildFeedbackReport(uuid4(), this.ctx.now(), submission, await this.feedbackDiagnostics(), consent);
    try {
      await this.sendFeedback(report);
      return 'sent';
    } catch (error) {
      if (error instanceof FeedbackRefused) {
        await this.feedback.setAside(report);
        return 'refused';
      }
      await this.feedback.add(report);
      return 'queued';
    }
  }

  sendFeedback(report: FeedbackReport): Promise<void> {
    return deliverFeedback(this.fetchFn, this.ctx.host.cloudBaseUrl, report);
  }

  async flushFeedback(): Promise<number> {
    return (await this.feedback.flush((report) => this.sendFeedback(report))).sent;
  }

  pendingFeedback(): Promise<number> {
    return this.feedback.size();
  }

  // ---- prompts ----

  async offer(entry: FeedbackPrompt['entry'], context?: Record<string, unknown>): Promise<boolean> {
    const state = this.ctx.getState();
    if (state.route.name === 'feedback' || state.feedbackPrompt !== null) return false;
    const prefs = this.ctx.host.prefs;
    const [promptedAt, dismissedAt] = await Promise.all([
      prefs.get(prefKeys.feedbackPromptedAt, null).catch(() => null),
      prefs.get(prefKeys.feedbackDismissedAt, null).catch(() => null),
    ]);
    const now = this.ctx.now();
    if (!shouldPromptFeedback(now, promptedAt, dismissedAt)) return false;
    // Another offer may have come while the times were read.
    const after = this.ctx.getState();
    if (after.route.name === 'feedback' || after.feedbackPrompt !== null) return false;
    this.ctx.patch({ feedbackPrompt: context !== undefined ? { entry, context } : { entry } });
    await prefs.set(prefKeys.feedbackPromptedAt, now).catch(() => undefined);
    return true;
  }

  dismissFeedbackPrompt(): void {
    this.ctx.patch({ feedbackPrompt: null });
    void this.ctx.host.prefs.set(prefKeys.feedbackDismissedAt, this.ctx.now()).catch(() => undefined);
  }

  openFeedback(entry: FeedbackEntry, context?: Record<string, unknown>): void {
    this.ctx.patch({ feedbackPrompt: null });
    this.ctx.navigate(context !== undefined ? { name: 'feedback', entry, context } : { name: 'feedback', entry });
  }

  // ---- usage events ----

  /** A vault opened: its own queue, loaded (load failures start it empty). */
  async vaultOpened(storage: VaultStorage): Promise<void> {
    const queue = new AnalyticsQueue(storage, () => this.ctx.now());
    this.analytics = queue;
    await queue.load();
    if (this.analytics === queue && queue.size > 0 && this.ctx.getState().online) this.flushAnalytics();
  }

  track(name: string, properties: Record<string, unknown>): void {
    if (!this.optedIn()) return;
    const queue = this.analytics;
    if (queue === null) return;
    const event = buildEvent(name, properties, this.ctx.now());
    if (event === null) return;
    void queue.enqueue(event).then(() => {
      if (this.ctx.getState().online) this.flushAnalytics();
    });
  }

  noteSaved(path: string, properties: Record<string, unknown>): void {
    if (!this.optedIn()) return;
    const pending = this.noteSavedPending.get(path);
    if (pending !== undefined) clearTimeout(pending.timer);
    const entry = { props: properties, timer: undefined as unknown as ReturnType<typeof setTimeout> };
    entry.timer = setTimeout(() => {
      // The entry may have followed its note to another path meanwhile.
      for (const [key, known] of this.noteSavedPending) if (known === entry) this.noteSavedPending.delete(key);
      this.track('note_saved', properties);
    }, NOTE_SAVED_QUIET_MS);
    this.noteSavedPending.set(path, entry);
  }

  noteMoved(from: string, to: string): void {
    const pending = this.noteSavedPending.get(from);
    if (pending === undefined || from === to) return;
    this.noteSavedPending.delete(from);
    const there = this.noteSavedPending.get(to);
    // A save already counted under the new path is the later one: it stays.
    if (there !== undefined) clearTimeout(pending.timer);
    else this.noteSavedPending.set(to, pending);
  }

  flushNoteSaved(): void {
    const pending = [...this.noteSavedPending.values()];
    this.noteSavedPending.clear();
    for (const entry of pending) {
      clearTimeout(entry.timer);
      this.track('note_saved', entry.props);
    }
  }

  flushAnalytics(): void {
    if (this.analyticsFlushTimer !== null || this.disposed) return;
    this.analyticsFlushTimer = setTimeout(() => {
      this.analyticsFlushTimer = null;
      void this.doFlushAnalytics();
    }, ANALYTICS_FLUSH_DELAY_MS);
  }

  /** Uploads the queue in batches of 200; an upload already running is joined, never run twice. */
  doFlushAnalytics(): Promise<void> {
    this.uploading ??= this.upload().finally(() => {
      this.uploading = null;
    });
    return this.uploading;
  }

  private async upload(): Promise<void> {
    const queue = this.analytics;
    if (queue === null) return;
    while (this.optedIn() && this.analytics === queue && queue.size > 0 && this.ctx.getState().online) {
      const batch = queue.take(ANALYTICS_BATCH);
      if (batch.length === 0) return;
      const sent = await this.ctx.sendEvents(batch.map((entry) => entry.event)).catch(() => false);
      if (sent !== true) return;
      await queue.ack(batch.map((entry) => entry.id));
    }
  }

  /** The usage-statistics consent as the service confirmed it: on starts an upload, off empties the queue. */
  analyticsConsent(on: boolean): void {
    if (on) this.flushAnalytics();
    else void this.analytics?.clear();
  }

  /** The page is or came online: queued reports and events are sent. */
  cameOnline(): void {
    void this.flushFeedback().catch(() => 0);
    this.flushAnalytics();
  }

  dispose(): void {
    this.flushNoteSaved();
    this.disposed = true;
    if (this.analyticsFlushTimer !== null) clearTimeout(this.analyticsFlushTimer);
    this.analyticsFlushTimer = null;
  }
}

/** The slice over the controller's own operations. */
export function feedbackContextOf(c: {
  getState(): AppState;
  patch(partial: Partial<AppState>): void;
  readonly host: AppHost;
  readonly now: () => number;
  navigate(route: Route): void;
  errorCodes: string[];
  readonly session: { sendAnalyticsEvents(events: readonly unknown[]): Promise<boolean> } | null;
}): FeedbackContext {
  return {
    getState: () => c.getState(),
    patch: (partial) => c.patch(partial),
    host: c.host,
    now: () => c.now(),
    navigate: (route) => c.navigate(route),
    errorCodes: () => c.errorCodes,
    setErrorCodes: (codes) => {
      c.errorCodes = codes;
    },
    sendEvents: (events) => c.session?.sendAnalyticsEvents(events) ?? Promise.resolve(false),
  };
}
