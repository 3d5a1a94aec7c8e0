/**
 * Usage events: the only events and properties that exist, and how one is built. Properties are
 * coarse (buckets, counts, a format): never note content, titles or query text.
 */
import { uuid4 } from '../feedback/report';

export type LengthBucket = 'xs' | 's' | 'm' | 'l' | 'xl';
export const LENGTH_BUCKETS: readonly LengthBucket[] = ['xs', 's', 'm', 'l', 'xl'];
export const EXPORT_FORMATS = ['md', 'html', 'docx', 'pdf', 'zip'] as const;

type PropertyType = 'number' | 'boolean' | readonly string[];

export const eventSchema = {
  note_saved: { length_bucket: LENGTH_BUCKETS, encrypted: 'boolean' },
  note_searched: { query_length_bucket: LENGTH_BUCKETS, results_count: 'number' },
  sync_completed: { pushed: 'number', pulled: 'number', conflicts: 'number' },
  export_requested: { format: EXPORT_FORMATS, notes_count: 'number' },
} as const satisfies Record<string, Record<string, PropertyType>>;

export type EventName = keyof typeof eventSchema;
export const SCHEMA_VERSION = 1;

export interface TelemetryEvent {
  event: EventName;
  ts: string;
  props: Record<string, string | number | boolean>;
  schemaVersion: number;
  eventId: string;
}

/** The bucket of a length; a non-finite or negative length counts as 0. */
export function lengthBucket(n: number): LengthBucket {
  const length = Number.isFinite(n) && n > 0 ? n : 0;
  if (length < 100) return 'xs';
  if (length < 500) return 's';
  if (length < 2000) return 'm';
  if (length < 5000) return 'l';
  return 'xl';
}

function valid(type: PropertyType, value: unknown): value is string | number | boolean {
  if (type === 'number') return typeof value === 'number' && Number.isFinite(value);
  if (type === 'boolean') return typeof value === 'boolean';
  return typeof value === 'string' && type.includes(value);
}

export function isEventName(name: string): name is EventName {
  return Object.prototype.hasOwnProperty.call(eventSchema, name);
}

/** The event with its valid properties only; null for a name outside the schema. */
export function buildEvent(name: string, properties: Record<string, unknown>, now: number = Date.now()): TelemetryEvent | null {
  if (!isEventName(name)) return null;
  const props: TelemetryEvent['props'] = {};
  for (const [key, type] of Object.entries(eventSchema[name]) as [string, PropertyType][]) {
    const value = properties[key];
    if (valid(type, value)) props[key] = value;
  }
  return { event: name, ts: new Date(now).toISOString(), props, schemaVersion: SCHEMA_VERSION, eventId: uuid4() };
}
