import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppController } from '../../src/controller';
import { FeedbackOps, feedbackContextOf, type FeedbackContext } from '../../src/controller/feedback-ops';
import { FEEDBACK_QUEUE_KEY, FEEDBACK_REFUSED_KEY, type FeedbackReport, type FeedbackSubmission } from '../../src/feedback';
import { prefKeys } from '../../src/state';
import type { TelemetryEvent } from '../../src/usage';
import { ANALYTICS_QUEUE_PATH, readJson } from '../../src/vault';
import { useMakerService } from '../account/service-harness';
import { Clock, MemoryPrefs, fakeAppHost, makeController, memoryVault, settle } from './fake-app-host';

const service = useMakerService();
const running: AppController[] = [];
beforeEach(() => {
  service.current.feedback.length = 0;
});
afterEach(() => {
  for (const controller of running.splice(0)) controller.dispose();
  vi.useRealTimers();
});

const DAY = 86_400_000;
const SUBMISSION: FeedbackSubmission = { kind: 'broken', text: 'Список остался пустым', entry: 'menu' };

interface Rig {
  controller: AppController;
  queueStore: MemoryPrefs;
  prefs: MemoryPrefs;
  clock: Clock;
  batches: TelemetryEvent[][];
  /** What the next uploads answer, in turn (true when none is left). */
  answers: boolean[];
}

function rig({ baseUrl = service.current.baseUrl, files = { 'a.md': '# A' } as Record<string, string>, optIn = true } = {}) {
  const clock = new Clock(Date.UTC(2026, 11, 1));
  const host = fakeAppHost({ prefs: { onboarded: true }, vaults: { local: memoryVault(clock, files) } });
  host.cloudBaseUrl = baseUrl;
  const queueStore = new MemoryPrefs();
  const batches: TelemetryEvent[][] = [];
  const answers: boolean[] = [];
  const { controller } = makeController(
    host,
    {
      store: { renameDelayMs: 0 },
      seams: (c) => {
        const ctx: FeedbackContext = {
          ...feedbackContextOf(c),
          sendEvents: async (events) => {
            batches.push([...events]);
            return answers.shift() ?? true;
          },
        };
        return { feedback: new FeedbackOps(ctx, { fetch: service.current.fetch, queueStore }) };
      },
    },
    clock,
  );
  const boot = async () => {
    await controller.boot();
    controller.patch({ account: { email: 'me@example.test', marketingOptIn: false, analyticsOptIn: optIn } });
  };
  running.push(controller);
  return { controller, queueStore, prefs: host.prefs, clock, batches, answers, boot, storage: host.vaults.get('local')! } as Rig & {
    storage: ReturnType<typeof memoryVault>;
    boot: () => Promise<void>;
  };
}

const queued = (store: MemoryPrefs) => (store.values.get(FEEDBACK_QUEUE_KEY) ?? []) as FeedbackReport[];

describe('delivering feedback', () => {
  it('sends a report to the service without a session and answers "sent"', async () => {
    const { controller, queueStore } = rig();
    controller.rememberErrorCode('SYNC_FAILED');
    expect(await controller.submitFeedback({ ...SUBMISSION, contact: 'me@example.test' }, { locale: false })).toBe('sent');
    const [request] = service.current.requestsTo('/feedback');
    expect(request!.headers['content-type']).toBe('application/json');
    expect(request!.headers.authorization).toBeUndefined();
    expect(request!.headers['x-device-id']).toBeUndefined();
    const [report] = service.current.feedback as FeedbackReport[];
    expect(report).toMatchObject({ kind: 'broken', text: SUBMISSION.text, entry: 'menu', contact: 'me@example.test' });
    expect(report!.diagnostics).toEqual({ version: '0.2.0', platform: 'windows', notes: '<100', encryption: false, errorCodes: ['SYNC_FAILED'], daysSinceInstall: 0 });
    expect(queued(queueStore)).toEqual([]);
  });

  it.each([
    [503, 'queued'],
    [500, 'queued'],
    [408, 'queued'],
    [429, 'queued'],
    [400, 'refused'],
    [404, 'refused'],
    [413, 'refused'],
  ] as const)('an answer of %d: %s', async (status, outcome) => {
    const { controller, queueStore } = rig();
    service.current.failNext('/feedback', { status, body: { error: { code: 'x' } } });
    expect(await controller.submitFeedback(SUBMISSION)).toBe(outcome);
    expect(queued(queueStore)).toHaveLength(outcome === 'queued' ? 1 : 0);
    expect(queueStore.values.get(FEEDBACK_REFUSED_KEY) ?? []).toHaveLength(outcome === 'refused' ? 1 : 0);
    expect(service.current.feedback).toEqual([]);
  });

  it('fails a delivery with the status in its text', async () => {
    const { controller } = rig();
    service.current.failNext('/feedback', { status: 503 });
    const report: FeedbackReport = { id: 'r', createdAt: 1, kind: 'other', text: 'x', entry: 'menu' };
    await expect(controller.sendFeedback(report)).rejects.toThrow('сервер ответил 503');
  });

  it('queues a report without an answer and sends the queue, in order, once the page is online', async () => {
    const down = rig({ baseUrl: 'https://127.0.0.1:1/api/v1' });
    expect(await down.controller.submitFeedback({ ...SUBMISSION, text: 'первое' })).toBe('queued');
    expect(await down.controller.submitFeedback({ ...SUBMISSION, text: 'второе' })).toBe('queued');
    expect(await down.controller.pendingFeedback()).toBe(2);

    // The same queue file, read by a run that reaches the service.
    const up = rig();
    up.queueStore.values.set(FEEDBACK_QUEUE_KEY, queued(down.queueStore));
    up.controller.setOnline(true);
    await vi.waitFor(() => expect(service.current.feedback.map((report: FeedbackReport) => report.text)).toEqual(['первое', 'второе']));
    await vi.waitFor(() => expect(queued(up.queueStore)).toEqual([]));
  });
});

describe('the prompt bar', () => {
  it('offers once a day, keeps away 7 days after a dismissal, and never over the form', async () => {
    const { controller, clock, prefs } = rig();
    expect(await controller.offerFeedback('error', { errorCode: 'SYNC_FAILED', lastAction: 'sync' })).toBe(true);
    expect(controller.getState().feedbackPrompt).toEqual({ entry: 'error', context: { errorCode: 'SYNC_FAILED', lastAction: 'sync' } });
    expect(await controller.offerFeedback('slow_op')).toBe(false);

    controller.openFeedback('error', { errorCode: 'SYNC_FAILED' });
    expect(controller.getState().feedbackPrompt).toBeNull();
    expect(controller.getState().route).toEqual({ name: 'feedback', entry: 'error', context: { errorCode: 'SYNC_FAILED' } });
    clock.advance(60_000);
    expect(await controller.offerFeedback('error')).toBe(false);
    clock.advance(DAY);
    expect(await controller.offerFeedback('error')).toBe(false);
    controller.back();
    expect(await controller.offerFeedback('sync_conflict')).toBe(true);
    controller.dismissFeedbackPrompt();
    await settle(controller);
    expect(prefs.values.get(prefKeys.feedbackDismissedAt)).toBe(clock.now());

    clock.advance(6 * DAY);
    expect(await controller.offerFeedback('error')).toBe(false);
    clock.advance(2 * DAY);
    expect(await controller.offerFeedback('error')).toBe(true);
  });

  it('offers one prompt for two failures at once', async () => {
    const { controller } = rig();
    const answers = await Promise.all([controller.offerFeedback('error'), controller.offerFeedback('sync_conflict')]);
    expect(answers.sort()).toEqual([false, true]);
  });

  it('is not blocked by a prompt time stored in the future, nor by a store that cannot write', async () => {
    const { controller, clock, prefs } = rig();
    prefs.values.set(prefKeys.feedbackPromptedAt, clock.now() + 5 * DAY);
    prefs.failWrites = true;
    expect(await controller.offerFeedback('error')).toBe(true);
  });

  it.each([
    ['linux', 'linux'],
    ['macos', 'macos'],
    ['windows', 'windows'],
    [undefined, 'windows'],
  ] as const)('names the system the host runs on (%s) as the platform', async (os, named) => {
    const { controller } = rig();
    controller.host.platform.os = os;
    expect((await controller.feedbackDiagnostics())!.platform).toBe(named);
  });

  it('counts days from the first diagnostics on', async () => {
    const { controller, clock, prefs } = rig();
    expect((await controller.feedbackDiagnostics())!.daysSinceInstall).toBe(0);
    expect(prefs.values.get(prefKeys.installedAt)).toBe(clock.now());
    clock.advance(3 * DAY - 1);
    expect((await controller.feedbackDiagnostics())!.daysSinceInstall).toBe(2);
  });
});

/** Lets the queue's writes and their callbacks run under the fake timers. */
const drain = () => vi.advanceTimersByTimeAsync(10);

async function fileEvents(storage: ReturnType<typeof memoryVault>): Promise<TelemetryEvent[]> {
  const file = (await readJson(storage, ANALYTICS_QUEUE_PATH)) as { events: { event: TelemetryEvent }[] } | null;
  return file?.events.map((entry) => entry.event) ?? [];
}

describe('usage events', () => {
  it('counts a note saved ten times within a minute once, 60 s after the last save, with no content', async () => {
    vi.useFakeTimers();
    const r = rig();
    await r.boot();
    r.controller.setOnline(false);
    for (let i = 0; i < 10; i++) {
      await r.controller.save('a.md', `# A\n\n${'секрет '.repeat(20 * (i + 1))}`);
      await vi.advanceTimersByTimeAsync(5_000);
    }
    await vi.advanceTimersByTimeAsync(54_000);
    expect(await fileEvents(r.storage)).toEqual([]);
    await vi.advanceTimersByTimeAsync(1_500);
    const events = await fileEvents(r.storage);
    expect(events.map((event) => event.props)).toEqual([{ length_bucket: 'm', encrypted: false }]);
    expect(JSON.stringify(events)).not.toContain('секрет');
    // The note was renamed after its title meanwhile; the count followed it and is not made again at the end.
    expect(r.controller.getState().notes.map((note) => note.path)).toEqual(['A.md']);
    r.controller.flushNoteSaved();
    await drain();
    expect(await fileEvents(r.storage)).toHaveLength(1);
  });

  it('counts nothing without the statistics consent', async () => {
    vi.useFakeTimers();
    const r = rig({ optIn: false });
    await r.boot();
    await r.controller.save('a.md', '# A\n\nтекст');
    r.controller.track('export_requested', { format: 'md', notes_count: 1 });
    await vi.advanceTimersByTimeAsync(70_000);
    expect(await fileEvents(r.storage)).toEqual([]);
    expect(r.batches).toEqual([]);
  });

  it('uploads 450 events in batches of 200, 200 and 50; a failed batch stays queued', async () => {
    vi.useFakeTimers();
    const r = rig();
    await r.boot();
    r.controller.setOnline(false);
    for (let i = 0; i < 450; i++) r.controller.track('sync_completed', { pushed: i, pulled: 0, conflicts: 0 });
    await drain();
    r.answers.push(true, false);
    r.controller.setOnline(true);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(r.batches.map((batch) => batch.length)).toEqual([200, 200]);
    expect(await fileEvents(r.storage)).toHaveLength(250);

    r.batches.length = 0;
    await r.controller.doFlushAnalytics();
    expect(r.batches.map((batch) => batch.length)).toEqual([200, 50]);
    expect(r.batches[0]![0]!.props.pushed).toBe(200);
    expect(await fileEvents(r.storage)).toEqual([]);
  });

  it('never sends one batch twice when two uploads start together', async () => {
    vi.useFakeTimers();
    const r = rig();
    await r.boot();
    r.controller.setOnline(false);
    for (let i = 0; i < 3; i++) r.controller.track('note_searched', { query_length_bucket: 's', results_count: i });
    await drain();
    r.controller.patch({ online: true });
    await Promise.all([r.controller.doFlushAnalytics(), r.controller.doFlushAnalytics()]);
    expect(r.batches.map((batch) => batch.map((event) => event.props.results_count))).toEqual([[0, 1, 2]]);
  });

  it('starts an upload 3 s after the consent is confirmed', async () => {
    vi.useFakeTimers();
    const r = rig();
    await r.boot();
    r.controller.setOnline(false);
    r.controller.track('note_searched', { query_length_bucket: 'xs', results_count: 1 });
    await drain();
    r.controller.patch({ online: true });
    await r.controller.setAnalyticsConsent(true);
    await vi.advanceTimersByTimeAsync(2_900);
    expect(r.batches).toEqual([]);
    await vi.advanceTimersByTimeAsync(200);
    expect(r.batches.map((batch) => batch.length)).toEqual([1]);
  });

  it('empties the queue file when the consent is withdrawn', async () => {
    vi.useFakeTimers();
    const r = rig();
    await r.boot();
    r.controller.setOnline(false);
    r.controller.track('export_requested', { format: 'zip', notes_count: 2 });
    await drain();
    expect(await fileEvents(r.storage)).toHaveLength(1);
    r.controller.patch({ account: { email: 'me@example.test', marketingOptIn: false, analyticsOptIn: false } });
    await r.controller.setAnalyticsConsent(false);
    await drain();
    expect(await fileEvents(r.storage)).toEqual([]);
  });
});
