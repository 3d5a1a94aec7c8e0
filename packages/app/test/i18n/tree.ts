/** Helpers for walking a text table in tests: every leaf by its key path, and leaf counts. */

export type Kind = 'string' | 'function' | 'list' | 'record';

export function kindOf(value: unknown): Kind {
  if (typeof value === 'string') return 'string';
  if (typeof value === 'function') return 'function';
  if (Array.isArray(value)) return 'list';
  if (value !== null && typeof value === 'object') return 'record';
  throw new Error(`not a text table value: ${String(value)}`);
}

/** Every path of the tree (records and lists included) with the kind found there; list items by index. */
export function kindsByPath(value: unknown, path = '', out = new Map<string, Kind>()): Map<string, Kind> {
  const kind = kindOf(value);
  if (path) out.set(path, kind);
  if (kind === 'list' || kind === 'record') {
    for (const [key, child] of Object.entries(value as object)) {
      kindsByPath(child, path ? `${path}.${key}` : key, out);
    }
  }
  return out;
}

/** The number of texts in a value: each string and each function is one text; records and lists add up. */
export function countTexts(value: unknown): number {
  const kind = kindOf(value);
  if (kind === 'string' || kind === 'function') return 1;
  return Object.values(value as object).reduce<number>((sum, child) => sum + countTexts(child), 0);
}

/** Every string leaf with its path. */
export function stringsByPath(value: unknown, path = '', out: [string, string][] = []): [string, string][] {
  const kind = kindOf(value);
  if (kind === 'string') out.push([path, value as string]);
  if (kind === 'list' || kind === 'record') {
    for (const [key, child] of Object.entries(value as object)) stringsByPath(child, path ? `${path}.${key}` : key, out);
  }
  return out;
}
