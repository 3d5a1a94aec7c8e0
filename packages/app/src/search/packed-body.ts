/**
 * A record's body kept in a lasting form where that costs less than the text: at a byte per
 * character (`one-byte.ts`), or put together by a source that holds it otherwise (the index's entry
 * of the note, from its plain text and its markup). The record keeps its `body` field in place, in
 * the same order among its fields, as an accessor that puts the text together whenever it is read;
 * a copy of the record (a spread, JSON) holds the text itself. Writing the field makes it a plain
 * field again.
 */
import type { NoteRecord } from '../model';
import { packOneByte, unpackOneByte } from './one-byte';

/** What puts a record's body together. */
export interface BodySource {
  body(): string;
  /** The first `length` characters of the body (all of it when shorter). */
  bodyHead(length: number): string;
}

const HELD = Symbol('held body');

interface Held {
  /** The packed text, or its source. */
  [HELD]?: string | BodySource;
}

function readBody(this: Held): string {
  const held = this[HELD]!;
  return typeof held === 'string' ? unpackOneByte(held) : held.body();
}

function writeBody(this: NoteRecord & Held, value: string): void {
  delete this[HELD];
  Object.defineProperty(this, 'body', { value, writable: true, enumerable: true, configurable: true });
}

function hold(record: NoteRecord, held: string | BodySource): void {
  Object.defineProperty(record, HELD, { value: held, writable: true, enumerable: false, configurable: true });
  Object.defineProperty(record, 'body', { get: readBody, set: writeBody, enumerable: true, configurable: true });
}

/** The record's body when it is a plain field of its own, else null. */
export function ownBody(record: NoteRecord): string | null {
  const field = Object.getOwnPropertyDescriptor(record, 'body');
  return field !== undefined && typeof field.value === 'string' && field.writable === true ? field.value : null;
}

/** Keeps the record's body packed, in place, where it can be and gains; otherwise leaves it as it is. */
export function packBody(record: NoteRecord): void {
  const body = ownBody(record);
  if (body === null) return;
  const packed = packOneByte(body);
  if (packed !== null) hold(record, packed);
}

/** Lets the source put the record's body together from now on; the record's own text (a plain field) goes. */
export function bodyFrom(record: NoteRecord, source: BodySource): void {
  if (ownBody(record) !== null) hold(record, source);
}

/** Where a source puts the record's body together, the record keeps the text itself again (packed where that gains). */
export function ownBodyAgain(record: NoteRecord): void {
  const held = (record as NoteRecord & Held)[HELD];
  if (held === undefined || typeof held === 'string' || Object.getOwnPropertyDescriptor(record, 'body')?.get !== readBody) return;
  writeBody.call(record as NoteRecord & Held, held.body());
  packBody(record);
}

/** The first `length` characters of the record's body (all of it when shorter), putting together no more than those. */
export function bodyHead(record: NoteRecord, length: number): string {
  const held = (record as NoteRecord & Held)[HELD];
  if (held !== undefined && Object.getOwnPropertyDescriptor(record, 'body')?.get === readBody) {
    return typeof held === 'string' ? unpackOneByte(held.slice(0, length)) : held.bodyHead(length);
  }
  return (record.body ?? '').slice(0, length);
}
