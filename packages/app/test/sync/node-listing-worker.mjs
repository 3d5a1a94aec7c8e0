/**
 * The listing worker in a node thread, for tests and benches: the worker module is bundled as the
 * page's build bundles it, and run in a worker thread whose `self` speaks through the thread's port.
 */
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { rolldown } from 'rolldown';

const SHIM = `import { parentPort } from 'node:worker_threads';
globalThis.self = {
  postMessage: (message, transfer) => parentPort.postMessage(message, transfer),
  set onmessage(handler) { parentPort.on('message', (data) => handler({ data })); },
};
await import('./worker.mjs');
`;

export async function startListingThread() {
  const dir = mkdtempSync(join(tmpdir(), 'pernoka-listing-worker-'));
  const bundle = await rolldown({ input: fileURLToPath(new URL('../../src/sync/propfind-worker.ts', import.meta.url)), logLevel: 'silent' });
  await bundle.write({ file: join(dir, 'worker.mjs'), format: 'esm' });
  await bundle.close();
  writeFileSync(join(dir, 'shim.mjs'), SHIM);
  const thread = new Worker(join(dir, 'shim.mjs'));
  const worker = {
    onmessage: null,
    onerror: null,
    postMessage: (message) => thread.postMessage(message),
    terminate: () => void thread.terminate(),
  };
  thread.on('message', (data) => worker.onmessage?.({ data }));
  thread.on('error', () => worker.onerror?.({}));
  thread.on('exit', () => worker.onerror?.({}));
  return {
    worker,
    async close() {
      await thread.terminate();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
