/**
 * A record's body kept at a byte per character (`one-byte.ts`) where that halves it: the record
 * keeps its `body` field in place, in the same order among its fields, as an accessor that puts the
 * text together whenever it is read; a copy of the record (a spread, JSON) holds the text itself.
 * Writing the field makes it a plain field again.
 */
import type { NoteRecord } from '../model';
import { packOneByte, unpackOneByte } from './one-byte';

const PACKED = Symbol('packed body');

interface Packed {
  [PACKED]?: string;
}

function readBody(this: Packed): string {
  return unpackOneByte(this[PACKED]!);
}

function writeBody(this: NoteRecord & Packed, value: string): void {
  delete this[PACKED];
  Object.defineProperty(this, 'body', { value, writable: true, enumerable: true, configurable: true });
}

/** Keeps the record's body packed, in place, where it can be and gains; otherwise leaves it as it is. */
export function packBody(record: NoteRecord): void {
  const field = Object.getOwnPropertyDescriptor(record, 'body');
  if (field === undefined || typeof field.value !== 'string' || field.writable !== true) return;
  const packed = packOneByte(field.value);
  if (packed === null) return;
  Object.defineProperty(record, PACKED, { value: packed, writable: true, enumerable: false, configurable: true });
  Object.defineProperty(record, 'body', { get: readBody, set: writeBody, enumerable: true, configurable: true });
}

/** The first `length` characters of the record's body (all of it when shorter), unpacking no more than those. */
export function bodyHead(record: NoteRecord, length: number): string {
  const packed = (record as NoteRecord & Packed)[PACKED];
  if (packed !== undefined && Object.getOwnPropertyDescriptor(record, 'body')?.get === readBody) return unpackOneByte(packed.slice(0, length));
  return (record.body ?? '').slice(0, length);
}
