import { describe, expect, it } from 'vitest';
import { ANALYTICS_QUEUE_PATH, MemoryVaultStorage, readJson, writeJson } from '../../src/vault';
import { AnalyticsQueue, buildEvent, entryId, lengthBucket, type TelemetryEvent } from '../../src/usage';

const NOW = Date.UTC(2026, 11, 17, 9, 30, 0, 5);

describe('usage events', () => {
  it.each([
    [0, 'xs'],
    [99, 'xs'],
    [100, 's'],
    [499, 's'],
    [500, 'm'],
    [1999, 'm'],
    [2000, 'l'],
    [4999, 'l'],
    [5000, 'xl'],
    [-5, 'xs'],
    [Number.NaN, 'xs'],
    [Number.POSITIVE_INFINITY, 'xs'],
  ])('a length of %d is "%s"', (length, bucket) => {
    expect(lengthBucket(length)).toBe(bucket);
  });

  it.each([
    ['keeps valid properties in schema order', 'note_saved', { encrypted: false, length_bucket: 'm' }, { length_bucket: 'm', encrypted: false }],
    ['drops a number given as a text', 'note_searched', { query_length_bucket: 's', results_count: '12' }, { query_length_bucket: 's' }],
    ['drops a choice outside the list', 'export_requested', { format: 'epub', notes_count: 3 }, { notes_count: 3 }],
    ['drops non-finite numbers', 'sync_completed', { pushed: 1, pulled: Number.NaN, conflicts: Number.POSITIVE_INFINITY }, { pushed: 1 }],
    ['drops properties outside the schema (a title, a query)', 'note_searched', { query: 'секрет', title: 'x', results_count: 0 }, { results_count: 0 }],
  ])('%s', (_name, event, given, props) => {
    expect(buildEvent(event, given, NOW)?.props).toEqual(props);
  });

  it('builds the record and knows no other events', () => {
    const event = buildEvent('export_requested', { format: 'zip', notes_count: 4 }, NOW)!;
    expect(event).toEqual({ event: 'export_requested', ts: '2026-12-17T09:30:00.005Z', props: { format: 'zip', notes_count: 4 }, schemaVersion: 1, eventId: event.eventId });
    expect(event.eventId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(buildEvent('note_opened', {}, NOW)).toBeNull();
    expect(buildEvent('toString', {}, NOW)).toBeNull();
  });

  it('numbers queue entries by time and a counter of the run', () => {
    const [a, b] = [entryId(NOW), entryId(NOW)];
    expect(a).toMatch(new RegExp(`^${NOW.toString(36)}-[0-9a-z]+$`));
    expect(parseInt(b.split('-')[1]!, 36)).toBe(parseInt(a.split('-')[1]!, 36) + 1);
  });
});

const event = (n: number): TelemetryEvent => buildEvent('sync_completed', { pushed: n, pulled: 0, conflicts: 0 }, NOW)!;

describe('the usage-event queue', () => {
  it('keeps the newest 500 in a file of version 1', async () => {
    const storage = new MemoryVaultStorage();
    const queue = new AnalyticsQueue(storage, () => NOW);
    for (let i = 1; i <= 501; i++) void queue.enqueue(event(i));
    await queue.flush();
    const file = (await readJson(storage, ANALYTICS_QUEUE_PATH)) as { version: number; events: { id: string; event: TelemetryEvent }[] };
    expect(file.version).toBe(1);
    expect(file.events).toHaveLength(500);
    expect(file.events[0]!.event.props.pushed).toBe(2);
    expect(file.events.at(-1)!.event.props.pushed).toBe(501);

    const again = new AnalyticsQueue(storage, () => NOW);
    await again.load();
    expect(again.take(2).map((entry) => entry.event.props.pushed)).toEqual([2, 3]);
    expect(again.size).toBe(500);
  });

  it.each([
    ['of version 2', { version: 2, events: [{ id: 'x', event: event(1) }] }],
    ['without a list', { version: 1, events: 'none' }],
    ['that is no JSON', 'not json'],
  ])('starts empty over a file %s and overwrites it at the next write', async (_name, content) => {
    const storage = new MemoryVaultStorage();
    if (typeof content === 'string') await storage.write(ANALYTICS_QUEUE_PATH, new TextEncoder().encode(content));
    else await writeJson(storage, ANALYTICS_QUEUE_PATH, content);
    const queue = new AnalyticsQueue(storage, () => NOW);
    await queue.load();
    expect(queue.size).toBe(0);
    await queue.enqueue(event(7));
    const file = (await readJson(storage, ANALYTICS_QUEUE_PATH)) as { version: number; events: unknown[] };
    expect(file.version).toBe(1);
    expect(file.events).toHaveLength(1);
  });

  it('keeps an event counted while the file is still being read', async () => {
    const storage = new MemoryVaultStorage();
    await writeJson(storage, ANALYTICS_QUEUE_PATH, { version: 1, events: [{ id: 'old', event: event(1) }] });
    const queue = new AnalyticsQueue(storage, () => NOW);
    const loading = queue.load();
    void queue.enqueue(event(2));
    await loading;
    expect(queue.take(5).map((entry) => entry.event.props.pushed)).toEqual([1, 2]);
  });

  it('acknowledges by id, leaving what came meanwhile, and writes only when something went', async () => {
    const storage = new MemoryVaultStorage();
    const queue = new AnalyticsQueue(storage, () => NOW);
    await queue.enqueue(event(1));
    const batch = queue.take(200);
    await queue.enqueue(event(2));
    await queue.ack(batch.map((entry) => entry.id));
    expect(queue.take(10).map((entry) => entry.event.props.pushed)).toEqual([2]);
    const writes = storage.stats.writes;
    await queue.ack(['unknown']);
    expect(storage.stats.writes).toBe(writes);
  });
});
