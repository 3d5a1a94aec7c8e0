import { describe, expect, it } from 'vitest';
import {
  FEEDBACK_QUEUE_KEY,
  FEEDBACK_REFUSED_KEY,
  FeedbackQueue,
  FeedbackRefused,
  fitQueue,
  type FeedbackReport,
} from '../../src/feedback';
import { MemoryPrefs } from '../controller/fake-app-host';

const report = (id: string, extra: Partial<FeedbackReport> = {}): FeedbackReport => ({
  id,
  createdAt: 1,
  kind: 'broken',
  text: `текст ${id}`,
  entry: 'menu',
  ...extra,
});
const ids = (list: readonly FeedbackReport[]) => list.map((queued) => queued.id);

function deferred() {
  let release!: () => void;
  const promise = new Promise<void>((done) => (release = done));
  return { promise, release };
}

describe('the feedback queue', () => {
  it('keeps the newest 20 and adds a known id only once', async () => {
    const store = new MemoryPrefs();
    const queue = new FeedbackQueue(store);
    for (let i = 1; i <= 21; i++) await queue.add(report(`r${i}`));
    await queue.add(report('r21', { text: 'другой' }));
    const stored = store.values.get(FEEDBACK_QUEUE_KEY) as FeedbackReport[];
    expect(stored).toHaveLength(20);
    expect(stored[0]!.id).toBe('r2');
    expect(stored.at(-1)!.text).toBe('текст r21');
  });

  it.each([
    ['no list', { reports: [] }],
    ['a text', 'broken'],
    ['null', null],
  ])('reads a stored value that is %s as empty', async (_name, value) => {
    const queue = new FeedbackQueue(new MemoryPrefs({ [FEEDBACK_QUEUE_KEY]: value }));
    expect(await queue.load()).toEqual([]);
  });

  it('stops a flush at the first failure and keeps the rest in order', async () => {
    const store = new MemoryPrefs();
    const queue = new FeedbackQueue(store);
    for (const id of ['a', 'b', 'c']) await queue.add(report(id));
    const sent: string[] = [];
    const result = await queue.flush(async (queued) => {
      if (queued.id === 'b') throw new Error('сервер ответил 503');
      sent.push(queued.id);
    });
    expect(result).toEqual({ sent: 1, left: 2, refused: 0 });
    expect(sent).toEqual(['a']);
    expect(ids(await queue.load())).toEqual(['b', 'c']);
  });

  it('sets a refused report aside without its screenshot and goes on', async () => {
    const store = new MemoryPrefs();
    const queue = new FeedbackQueue(store);
    await queue.add(report('a', { screenshot: 'data:image/png;base64,AAAA' }));
    await queue.add(report('b'));
    const result = await queue.flush(async (queued) => {
      if (queued.id === 'a') throw new FeedbackRefused(400);
    });
    expect(result).toEqual({ sent: 1, left: 0, refused: 1 });
    expect(await queue.load()).toEqual([]);
    expect(store.values.get(FEEDBACK_REFUSED_KEY)).toEqual([report('a')]);
  });

  it('keeps a report added while a flush waits for the network, and one flush at a time', async () => {
    const queue = new FeedbackQueue(new MemoryPrefs());
    await queue.add(report('a'));
    const gate = deferred();
    const sent: string[] = [];
    const send = async (queued: FeedbackReport) => {
      await gate.promise;
      sent.push(queued.id);
    };
    const first = queue.flush(send);
    const second = queue.flush(send);
    await new Promise((done) => setTimeout(done, 0));
    await queue.add(report('late'));
    gate.release();
    expect(await first).toEqual({ sent: 1, left: 1, refused: 0 });
    expect(await second).toEqual(await first);
    expect(sent).toEqual(['a']);
    expect(ids(await queue.load())).toEqual(['late']);
  });

  it('keeps the list in memory when the store cannot write', async () => {
    const store = new MemoryPrefs();
    store.failWrites = true;
    const queue = new FeedbackQueue(store);
    await queue.add(report('a'));
    await queue.add(report('b'));
    expect(ids(await queue.load())).toEqual(['a', 'b']);
    store.failWrites = false;
    await queue.flush(async () => undefined);
    expect(store.values.get(FEEDBACK_QUEUE_KEY)).toEqual([]);
  });
});

describe('the size cap', () => {
  const shot = (n: number) => `data:image/png;base64,${'A'.repeat(n)}`;

  it('drops the oldest screenshots first and keeps every report', () => {
    const list = [report('a', { screenshot: shot(400) }), report('b', { screenshot: shot(400) }), report('c', { screenshot: shot(400) })];
    const fitted = fitQueue(list, 1400);
    expect(ids(fitted)).toEqual(['a', 'b', 'c']);
    expect(fitted.map((queued) => queued.screenshot !== undefined)).toEqual([false, true, true]);
    expect(JSON.stringify(fitted).length).toBeLessThanOrEqual(1400);
  });

  it('drops a new report’s own screenshot when it alone is over the cap', async () => {
    const store = new MemoryPrefs();
    const queue = new FeedbackQueue(store, 1000);
    await queue.add(report('big', { screenshot: shot(5000) }));
    expect(store.values.get(FEEDBACK_QUEUE_KEY)).toEqual([report('big')]);
  });
});
