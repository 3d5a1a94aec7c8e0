/**
 * A few workers that decode UTF-8 segments side by side, for one large read. Where no worker can be
 * started, segments are decoded on the page's thread; a worker that fails rejects what it was given
 * (the caller then reads the file another way) and the next reads decode on the page's thread.
 */
import { decodeHere, type SegmentDecoder } from './utf8-segments';

/** Workers for one read: a piece takes about as long to decode as the next one takes to arrive. */
const WORKERS = 3;

let workersFailed = false;

interface Pending {
  resolve: (text: string) => void;
  reject: (error: Error) => void;
}

export interface DecodeWorkers {
  decode: SegmentDecoder;
  /** Ends the workers; segments still being decoded are rejected. */
  close(): void;
}

function startWorker(): Worker | null {
  if (workersFailed || typeof Worker === 'undefined') return null;
  try {
    return new Worker(new URL('./utf8-worker.ts', import.meta.url), { type: 'module' });
  } catch {
    workersFailed = true;
    return null;
  }
}

/** Workers for one read, or the page's own decoder where none can be had. */
export function decodeWorkers(): DecodeWorkers {
  const first = startWorker();
  if (first === null) return { decode: decodeHere, close: () => undefined };
  const workers = [first];
  for (let i = 1; i < WORKERS; i++) {
    const worker = startWorker();
    if (worker !== null) workers.push(worker);
  }
  const pending = new Map<number, Pending>();
  let nextId = 0;
  let turn = 0;
  let closed = false;

  const failAll = (why: string) => {
    for (const job of pending.values()) job.reject(new Error(why));
    pending.clear();
  };
  for (const worker of workers) {
    worker.onmessage = (event: MessageEvent<{ id: number; text?: string; error?: string }>) => {
      const job = pending.get(event.data.id);
      if (job === undefined) return;
      pending.delete(event.data.id);
      if (typeof event.data.text === 'string') job.resolve(event.data.text);
      else job.reject(new Error(event.data.error ?? 'decoding failed'));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      workersFailed = true;
      failAll('the decoding worker failed');
    };
  }

  const decode: SegmentDecoder = (bytes, isFirst) => {
    if (closed) return Promise.reject(new Error('the decoding workers were closed'));
    const id = nextId++;
    const worker = workers[turn++ % workers.length];
    return new Promise<string>((resolve, reject) => {
      pending.set(id, { resolve, reject });
      // The bytes are handed over, not copied: the caller lets them go.
      worker.postMessage({ id, buffer: bytes.buffer, offset: bytes.byteOffset, length: bytes.byteLength, first: isFirst }, [bytes.buffer as ArrayBuffer]);
    });
  };

  return {
    decode,
    close() {
      if (closed) return;
      closed = true;
      for (const worker of workers) worker.terminate();
      failAll('the decoding workers were closed');
    },
  };
}
