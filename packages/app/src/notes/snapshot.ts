/** Reading the store's service files back: the index snapshot and its service metadata. */
import type { ServiceMeta } from './types';

export interface LoadedSnapshot {
  index: unknown;
  meta: Record<string, unknown>;
  mtimes: Record<string, unknown>;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The snapshot when it is an object of version 1 with `meta` and `mtimes` objects, else null. */
export function validSnapshot(value: unknown): LoadedSnapshot | null {
  if (!isObject(value) || value.version !== 1 || !isObject(value.meta) || !isObject(value.mtimes)) return null;
  return { index: value.index, meta: value.meta, mtimes: value.mtimes };
}

/** One stored service record, or null when it has no id; missing fields take their defaults. */
export function parseServiceMeta(value: unknown): ServiceMeta | null {
  if (!isObject(value) || typeof value.id !== 'string') return null;
  const number = (field: unknown) => (typeof field === 'number' && Number.isFinite(field) ? field : 0);
  const meta: ServiceMeta = {
    id: value.id,
    createdAt: number(value.createdAt),
    updatedAt: number(value.updatedAt),
    pinned: value.pinned === true,
    archived: value.archived === true,
  };
  if (typeof value.pinOrder === 'number' && Number.isFinite(value.pinOrder)) meta.pinOrder = value.pinOrder;
  return meta;
}

export function parseMetaMap(value: Record<string, unknown>): Map<string, ServiceMeta> {
  const out = new Map<string, ServiceMeta>();
  for (const [path, entry] of Object.entries(value)) {
    const meta = parseServiceMeta(entry);
    if (meta !== null) out.set(path, meta);
  }
  return out;
}
