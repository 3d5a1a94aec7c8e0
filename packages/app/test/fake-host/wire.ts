/** The bridge wire format as the fake host speaks it (the host's half of src/host/bridge.ts). */
import type { BridgeAnswer, BridgeRequest } from '../../src/host/bridge';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

/** A command's failure: the one error text the page receives. */
export class HostFailure extends Error {}

export function jsonAnswer(value: unknown): BridgeAnswer {
  return { status: 200, contentType: 'application/json', body: encoder.encode(JSON.stringify(value ?? null)) };
}

/** Bytes from the fake host's own buffers (under jsdom they may come from another realm) as a fresh copy. */
export function rawAnswer(bytes: Uint8Array): BridgeAnswer {
  return { status: 200, contentType: 'application/octet-stream', body: Uint8Array.from(bytes) };
}

/** Any typed byte array, whatever realm made it. */
export function isBytes(value: unknown): value is Uint8Array {
  return ArrayBuffer.isView(value) && Object.prototype.toString.call(value) === '[object Uint8Array]';
}

export function errorAnswer(text: string): BridgeAnswer {
  return { status: 400, contentType: 'application/json', body: encoder.encode(JSON.stringify(text)) };
}

/** Request headers by lower-case name. */
export function headersOf(request: BridgeRequest): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [key, value] of Object.entries(request.headers)) out[key.toLowerCase()] = value;
  return out;
}

export function isRawBody(request: BridgeRequest): boolean {
  return (headersOf(request)['content-type'] ?? '').startsWith('application/octet-stream') && isBytes(request.body);
}

/** The JSON arguments of a request; a raw body has none. */
export function argsOf(request: BridgeRequest): Record<string, unknown> {
  if (isRawBody(request)) return {};
  const text = typeof request.body === 'string' ? request.body : decoder.decode(request.body);
  if (text === '') return {};
  const parsed: unknown = JSON.parse(text);
  return parsed && typeof parsed === 'object' && !Array.isArray(parsed) ? (parsed as Record<string, unknown>) : {};
}

/**
 * Argument readers. The real dispatcher rejects a missing or ill-typed argument with the
 * framework's own argument error; the fake's wording is its own, only the rejection matters.
 */
function argumentError(command: string, key: string): HostFailure {
  return new HostFailure(`invalid args \`${key}\` for command \`${command}\``);
}

export function stringArg(args: Record<string, unknown>, key: string, command: string): string {
  const value = args[key];
  if (typeof value !== 'string') throw argumentError(command, key);
  return value;
}

export function optionalBoolArg(args: Record<string, unknown>, key: string, command: string): boolean {
  const value = args[key];
  if (value === undefined || value === null) return false;
  if (typeof value !== 'boolean') throw argumentError(command, key);
  return value;
}

export function numberArg(args: Record<string, unknown>, key: string, command: string): number {
  const value = args[key];
  if (typeof value !== 'number') throw argumentError(command, key);
  return value;
}

export function bytesArg(args: Record<string, unknown>, key: string, command: string): Uint8Array {
  const value = args[key];
  if (!Array.isArray(value) || !value.every((b) => Number.isInteger(b) && b >= 0 && b <= 255)) {
    throw argumentError(command, key);
  }
  return Uint8Array.from(value as number[]);
}
