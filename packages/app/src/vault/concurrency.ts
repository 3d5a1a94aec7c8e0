/** Running independent asynchronous steps together, a bounded number at a time. */

/** How many host requests the page keeps in flight when they do not depend on each other. */
export const REQUESTS_IN_FLIGHT = 4;

/**
 * Maps every item through `step`, at most `limit` steps running at once; answers the results in
 * the items' order. The first failure rejects (steps already started still run to their end).
 */
export async function mapBounded<T, R>(
  items: readonly T[],
  step: (item: T, index: number) => Promise<R>,
  limit: number = REQUESTS_IN_FLIGHT,
): Promise<R[]> {
  const results = new Array<R>(items.length);
  let next = 0;
  let failed = false;
  const worker = async () => {
    while (!failed && next < items.length) {
      const at = next++;
      try {
        results[at] = await step(items[at], at);
      } catch (error) {
        failed = true;
        throw error;
      }
    }
  };
  const workers = Array.from({ length: Math.max(1, Math.min(limit, items.length)) }, worker);
  await Promise.all(workers);
  return results;
}

/** Every file's bytes in request order (null for a missing one), in batches where the storage has them. */
export function readFiles(
  storage: { read(path: string): Promise<Uint8Array | null>; readMany?(paths: string[]): Promise<(Uint8Array | null)[]> },
  paths: readonly string[],
): Promise<(Uint8Array | null)[]> {
  if (paths.length === 0) return Promise.resolve([]);
  if (typeof storage.readMany === 'function') return storage.readMany([...paths]);
  return mapBounded(paths, (path) => storage.read(path));
}
